/*
 * Stores and restores the shared model fields. The record writes count, size and both links before
 * handing over to the view part, and reading takes them back in that same order. The render object
 * built here works on a fresh clone rather than on this description.
 */
#include "objects/models/DS_3D_Obj_Ctrl.h"

#include "document/DS_DocResManager.h"
#include "document/DS_IOF_Virtual.h"
#include "document/MediaParamIO.h"
#include "objects/models/DS_3DObjArray.h"
#include "document/RecordHeader.h"

DS_3D_Obj_Ctrl::DS_3D_Obj_Ctrl() { speed.SetRaw(50); }

DS_3D_Obj_Ctrl::DS_3D_Obj_Ctrl(const DS_3D_Obj_Ctrl& other)
    : DS_ViewObjCtrl(other), count(other.count), size(other.size), texture(other.texture), mesh(other.mesh) {}

std::unique_ptr<DS_ABObj> DS_3D_Obj_Ctrl::CreateABObj() { return std::make_unique<DS_3DObjArray>(Clone()); }

// The default binding leaves the instances untouched; subclasses that draw frames override it.
void DS_3D_Obj_Ctrl::BindModels(const std::list<DS_Frame*>&, std::vector<MeshInstance>&) {}

void DS_3D_Obj_Ctrl::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_3D_Obj_Ctrl", kVersion);
  WriteParam(stream, count);
  WriteParam(stream, size);
  if (CurrentResourceManager) CurrentResourceManager->RegisterImageForSave(texture);
  DS_FileLink3::Write(stream, texture);
  DS_FileLink3::Write(stream, mesh);
  DS_ViewObjCtrl::WriteRecord(stream);
}

void DS_3D_Obj_Ctrl::ReadRecord(DS_IOF_Virtual& stream) {
  ReadFields(stream, ReadRecordHeader(stream));
}

// The version argument is ignored, so every version reads the same fields.
void DS_3D_Obj_Ctrl::ReadFields(DS_IOF_Virtual& stream, int) {
  ReadParamRaw(stream, count);
  ReadParamRaw(stream, size);
  DS_FileLink3::Read(stream, texture);
  DS_FileLink3::Read(stream, mesh);
  DS_ViewObjCtrl::ReadRecord(stream);
}
