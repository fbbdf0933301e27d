// Feeds arbitrary bytes to the document's record readers. Each step takes one selector
// byte and runs one reader at the cursor; a value that reads back is written again and
// must read back the same. A document error ends the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "document/DS_ABObj_Constructor.h"
#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DS_ImageFileLink.h"
#include "document/DocResource.h"
#include "document/DocStreamValues.h"
#include "document/DocumentError.h"
#include "document/ObjectRegistries.h"
#include "sound/DS_AudioFile.h"

namespace {

// Registered under the name F by RegisterFuzzClasses, so case 10 has a known class name to
// resolve; CreateABObj never makes an object.
struct FuzzDescription : DS_ABObj_Constructor {
  float value = 0;
  // The float is read only when version is 2 or later, and always ahead of the common record
  // fields.
  void ReadFields(DS_IOF_Virtual& stream, int version) {
    if (version >= 2) stream.ReadFloat(value);
    ReadRecord(stream);
  }
  std::unique_ptr<DS_ABObj> CreateABObj() override { return nullptr; }
};

void RegisterFuzzClasses(ConstructorRegistry& registry) { registry.Add<FuzzDescription>(u"F"); }

// Aborts rather than throwing, so a failed check is not swallowed by the DocumentError catch in
// the entry point and is reported as a crash.
void Check(bool ok) {
  if (!ok) std::abort();
}

// Writes with write, reads back with read, and returns the bytes' reader for comparison.
template <class Write, class Read>
void RoundTrip(Write write, Read read) {
  DS_IOF_W w;
  write(w);
  ResourceBuffer buffer(w.bytes().data(), w.bytes().size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  read(in);
  // The reader must take exactly what the writer produced; leftover bytes mean the two disagree on
  // the encoding and abort.
  Check(buffer.Remaining() == 0);
}

// op % 16 picks the case, so a selector byte of 0x13 gives 19 % 16 = 3 and runs the int64, float
// and point reads. in was built over buffer, and cases 8 and 14 use buffer directly.
void Step(std::uint8_t op, ResourceBuffer& buffer, DS_IOF_R<ResourceBuffer>& in) {
  // Built once, on the first call, with only F registered.
  static ConstructorRegistry registry(&RegisterFuzzClasses);
  switch (op % 16) {
    case 0: {
      std::u16string s;
      in.ReadString(s);
      RoundTrip([&](DS_IOF_W& w) { w.WriteString(s); },
                [&](DS_IOF_Virtual& r) {
                  std::u16string back;
                  r.ReadString(back);
                  Check(back == s);
                });
      break;
    }
    case 1: {
      DocBlob blob;
      in.ReadBlob(blob);
      RoundTrip([&](DS_IOF_W& w) { w.WriteBlob(blob); },
                [&](DS_IOF_Virtual& r) {
                  DocBlob back;
                  r.ReadBlob(back);
                  Check(back.data == blob.data && back.name == blob.name);
                });
      break;
    }
    case 2: {
      DocResource res = DocResource::ReadNamed(in);
      RoundTrip([&](DS_IOF_W& w) { w.WriteResource(res); },
                [&](DS_IOF_Virtual& r) {
                  DocResource back = DocResource::ReadNamed(r);
                  Check(back.resourceId == res.resourceId && back.module == res.module &&
                        back.data == res.data && back.name == res.name);
                });
      break;
    }
    // Cases 3, 4, 6, 7, 8 and 13 only read; they exercise the readers on hostile bytes without a
    // round trip.
    case 3: {
      std::int64_t v;
      float f;
      POINT p;
      in.ReadInt64(v);
      in.ReadFloat(f);
      in.ReadPoint(p);
      break;
    }
    case 4: {
      std::uint8_t b;
      bool t;
      std::uint32_t u;
      in.ReadByte(b);
      in.ReadBool(t);
      in.ReadULong(u);
      break;
    }
    case 5: {
      GUID g;
      ReadGuid(in, g);
      RoundTrip([&](DS_IOF_W& w) { WriteGuid(w, g); },
                [&](DS_IOF_Virtual& r) {
                  GUID back;
                  ReadGuid(r, back);
                  Check(back == g);
                });
      break;
    }
    case 6: {
      std::vector<float> v;
      ReadFloatVector(in, v);
      break;
    }
    case 7: {
      std::vector<DocResource> list;
      ReadDocResourceList(in, list);
      break;
    }
    case 8: {
      std::vector<std::uint32_t> v;
      buffer.ReadUInt32Vector(v);
      break;
    }
    // Uses the shared object registry rather than the local one, and drops whatever it returns.
    case 9:
      ReadObjectByClassName(in);
      break;
    case 10: {
      auto object = registry.ReadKnownByClassName(in);
      // Writes the object's base record and reads it back into a FuzzDescription, so only the name
      // is compared.
      RoundTrip([&](DS_IOF_W& w) { object->WriteRecord(w); },
                [&](DS_IOF_Virtual& r) {
                  FuzzDescription back;
                  back.ReadRecord(r);
                  Check(back.name == object->name);
                });
      break;
    }
    case 11: {
      DS_ImageFileLink link;
      DS_FileLink3::Read(in, link);
      // After null is passed to OnChanged, a checkpoint and an undo run on the freshly read link
      // before its extension and path are compared.
      link.undo().OnChanged(nullptr);
      link.undo().Checkpoint();
      link.undo().Undo();
      Check(link.GetExtension().size() <= link.GetPath().size());
      RoundTrip([&](DS_IOF_W& w) { DS_FileLink3::Write(w, link); },
                [&](DS_IOF_Virtual& r) {
                  DS_FileLink3 back;
                  DS_FileLink3::Read(r, back);
                  Check(back.GetKey() == link.GetKey());
                });
      break;
    }
    case 12: {
      auto item = DS_AudioFile::ReadNew(in);
      RoundTrip([&](DS_IOF_W& w) { item->Write(w); },
                [&](DS_IOF_Virtual& r) {
                  auto back = DS_AudioFile::ReadNew(r);
                  Check(back->name == item->name && back->data.data == item->data.data &&
                        back->data.name == item->data.name);
                });
      break;
    }
    case 13: {
      AudioFileList list;
      ReadAudioFileList(list, in);
      break;
    }
    case 14: {
      DocResource res;
      // ParseFromMemory works on the raw bytes at the cursor and returns how many it used; Skip
      // then moves the cursor past them.
      buffer.Skip(res.ParseFromMemory(buffer.Cursor(), buffer.Remaining()));
      break;
    }
    // Selector values 15 mod 16 read a bare record with no class name in front.
    default: {
      FuzzDescription d;
      d.ReadRecord(in);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResourceBuffer buffer(data, size);
  DS_IOF_R<ResourceBuffer> in(&buffer);
  // A DocumentError from any step ends the whole input; the bytes after it are never read.
  try {
    // Each pass reads one selector byte and then whatever its case takes, so the input is a chain
    // of such steps.
    while (buffer.Remaining() > 0) {
      const std::size_t before = buffer.Remaining();
      Step(buffer.ReadU8(), buffer, in);
      // The selector byte alone lowers Remaining by one, so a step whose reader consumes nothing
      // still passes this check.
      Check(buffer.Remaining() < before);
    }
  } catch (const DocumentError&) {
  }
  return 0;
}
