// Parameters in the document: an owner's record holds a parameter's value in one
// primitive. Int, UInt and ULong are the same four bytes, so one overload serves the
// four-byte types whichever of the three the record names; a vector is three Floats, a
// point a Point, a wide string a String, a scaled or speed parameter its raw unsigned value.
//
// Each reader reads the whole value before it stores anything, so a document that ends
// early leaves the parameter as it was.
#pragma once

#include "document/DS_IOF_Virtual.h"
#include "document/MediaParamTB.h"
#include "platform/d3dx9/d3dx9math.h"

// Stores the value read without telling any observer.
void ReadParamRaw(DS_IOF_Virtual& stream, MediaParamTB<int>& param);
void ReadParamRaw(DS_IOF_Virtual& stream, MediaParamTB<unsigned int>& param);
void ReadParamRaw(DS_IOF_Virtual& stream, MediaParamTB<D3DXVECTOR3>& param);
void ReadParamRaw(DS_IOF_Virtual& stream, MediaParamTB<POINT>& param);
// A String of length 0 keeps the parameter's text, as every String read does.
void ReadParamRaw(DS_IOF_Virtual& stream, MediaParamTB<ds_string>& param);

// Sets the value read with every observer notified, when it differs from the stored one
// (the scaled parameters read this way, so their scaled values follow).
void ReadParamNotify(DS_IOF_Virtual& stream, MediaParamTB<int>& param);
void ReadParamNotify(DS_IOF_Virtual& stream, MediaParamTB<unsigned int>& param);

void WriteParam(DS_IOF_Virtual& stream, const MediaParamTB<int>& param);
void WriteParam(DS_IOF_Virtual& stream, const MediaParamTB<unsigned int>& param);
void WriteParam(DS_IOF_Virtual& stream, const MediaParamTB<D3DXVECTOR3>& param);
void WriteParam(DS_IOF_Virtual& stream, const MediaParamTB<POINT>& param);
void WriteParam(DS_IOF_Virtual& stream, const MediaParamTB<ds_string>& param);
