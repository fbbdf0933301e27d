// One-dimensional value noise on the integer lattice with cosine interpolation, and its
// fractal sum.
#pragma once

// The pseudo-random value of lattice point k, in (-1, 1].
double NoiseLatticeValue(int k);

// Interpolates between the lattice values of trunc(x) and trunc(x) + 1; in (-1, 1].
double Noise1D(double x);

// Sum over i < octaves of persistence^i * Noise1D(2^i * x / period); 0 for octaves <= 0.
double FractalNoise1D(double x, double period, double persistence, int octaves);
