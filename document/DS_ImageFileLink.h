// A picture link: a file link with an undo history of its (path, stamp) pairs, kept by an
// embedded controller that is always the link's first observer.
#pragma once

#include "document/DS_FileLink3.h"
#include "document/UndoCtrl.h"
#include "document/UndoHistory.h"

class DS_ImageFileLink : public DS_FileLink3 {
 public:
  class UndoImage : public UndoCtrl {
   public:
    explicit UndoImage(DS_ImageFileLink* link) : link_(link) {}
    void Detach() override { link_ = nullptr; }
    // Takes the link's path and stamp as current when they differ from it.
    void OnChanged(MediaControl* source) override;
    void Checkpoint() override { history_.Push(current_); }
    // Undo and Redo always write current back into the link and notify its other
    // observers, even when there was no entry to step to.
    void Undo() override;
    void Redo() override;

    const FileKey& current() const { return current_; }
    const UndoHistory<FileKey>& history() const { return history_; }
    DS_ImageFileLink* link() const { return link_; }

   private:
    void WriteBack();

    DS_ImageFileLink* link_;
    FileKey current_;
    UndoHistory<FileKey> history_;
  };

  DS_ImageFileLink() : DS_ImageFileLink(DS_FileLink3()) {}
  explicit DS_ImageFileLink(const DS_FileLink3& other);
  DS_ImageFileLink(const DS_ImageFileLink& other) : DS_ImageFileLink(static_cast<const DS_FileLink3&>(other)) {}
  // Takes path and stamp raw; the history stays and takes them as its current value.
  DS_ImageFileLink& operator=(const DS_FileLink3& other);
  DS_ImageFileLink& operator=(const DS_ImageFileLink& other) {
    return *this = static_cast<const DS_FileLink3&>(other);
  }
  ~DS_ImageFileLink() override;

  // Asks the path source for a new picture; it never gives one here, so nothing changes.
  void Edit(void* argument, MediaControl* source) override;

  UndoImage& undo() { return undo_; }
  const UndoImage& undo() const { return undo_; }

 private:
  UndoImage undo_;
};

// The path source of DS_ImageFileLink::Edit: always an empty path.
std::u16string MakeEmptyPath();
