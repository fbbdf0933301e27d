/*
 * Moves parameter values between the document stream and typed parameters. Raw readers store with
 * SetRaw, and notifying readers use Set, so observers hear only real changes. Writers emit the
 * primitive the matching reader expects. Each reader reads into a local first and stores
 * afterwards.
 */
#include "document/MediaParamIO.h"

#include <cstdint>

namespace {

// Three Floats in x, y, z order, the same order WriteParam writes for vectors.
D3DXVECTOR3 ReadVector(DS_IOF_Virtual& stream) {
  D3DXVECTOR3 v;
  stream.ReadFloat(v.x);
  stream.ReadFloat(v.y);
  stream.ReadFloat(v.z);
  return v;
}

}  // namespace

void ReadParamRaw(DS_IOF_Virtual& stream, MediaParamTB<int>& param) {
  std::int32_t v = 0;
  stream.ReadInt(v);
  param.SetRaw(v);
}

void ReadParamRaw(DS_IOF_Virtual& stream, MediaParamTB<unsigned int>& param) {
  std::uint32_t v = 0;
  stream.ReadUInt(v);
  param.SetRaw(v);
}

void ReadParamRaw(DS_IOF_Virtual& stream, MediaParamTB<D3DXVECTOR3>& param) {
  param.SetRaw(ReadVector(stream));
}

void ReadParamRaw(DS_IOF_Virtual& stream, MediaParamTB<POINT>& param) {
  POINT p{0, 0};
  stream.ReadPoint(p);
  param.SetRaw(p);
}

void ReadParamRaw(DS_IOF_Virtual& stream, MediaParamTB<ds_string>& param) {
  // Starting from the stored text matters: a zero-length String leaves the target untouched, so
  // the old text survives.
  ds_string text = param.Get();
  stream.ReadString(text);
  param.SetRaw(text);
}

void ReadParamNotify(DS_IOF_Virtual& stream, MediaParamTB<int>& param) {
  std::int32_t v = 0;
  stream.ReadInt(v);
  // Set compares first, so reading the value already held notifies nobody.
  param.Set(v);
}

void ReadParamNotify(DS_IOF_Virtual& stream, MediaParamTB<unsigned int>& param) {
  std::uint32_t v = 0;
  stream.ReadUInt(v);
  param.Set(v);
}

void WriteParam(DS_IOF_Virtual& stream, const MediaParamTB<int>& param) {
  stream.WriteInt(param.Get());
}

void WriteParam(DS_IOF_Virtual& stream, const MediaParamTB<unsigned int>& param) {
  stream.WriteUInt(param.Get());
}

// Three Floats, matching ReadVector.
void WriteParam(DS_IOF_Virtual& stream, const MediaParamTB<D3DXVECTOR3>& param) {
  const D3DXVECTOR3& v = param.Get();
  stream.WriteFloat(v.x);
  stream.WriteFloat(v.y);
  stream.WriteFloat(v.z);
}

void WriteParam(DS_IOF_Virtual& stream, const MediaParamTB<POINT>& param) {
  stream.WritePoint(param.Get());
}

void WriteParam(DS_IOF_Virtual& stream, const MediaParamTB<ds_string>& param) {
  stream.WriteString(param.Get());
}
