#pragma once

#include "core/error.h"

#include <QByteArray>
#include <QString>

namespace pos {

// Writes the bytes to path through a temporary file in the same folder that is renamed over the path
// only once every byte reached the disk, so the path holds the old file or the whole new one, never
// part of it. Throws FileError "{path} could not be written: {reason}" (a full disk included) and
// leaves no temporary file behind.
// A file that can always be made again (a cached copy) may skip the waits for the disk: it is still renamed
// into place whole, but after a power cut it may be missing or short, which its reader must notice.
enum class FileDurability { Synced, Remakeable };
void write_file_atomically(
    const QString& path, const QByteArray& bytes, FileDurability durability = FileDurability::Synced);

// For files written by a library that wants a path of its own (workbooks, PDFs, archives): a temporary
// name beside the final one; commit() flushes it to disk and renames it over the final path. A target
// destroyed without commit removes its temporary file.
class AtomicFileTarget {
public:
    explicit AtomicFileTarget(const QString& final_path);
    ~AtomicFileTarget();
    AtomicFileTarget(const AtomicFileTarget&) = delete;
    AtomicFileTarget& operator=(const AtomicFileTarget&) = delete;

    const QString& temp_path() const { return temp_path_; }
    const QString& final_path() const { return final_path_; }
    // Throws FileError when the file cannot be flushed or renamed; the temporary file is then removed.
    void commit();

private:
    QString final_path_;
    QString temp_path_;
    bool committed_ = false;
};

// Whether the file ends with `marker` (line breaks after it allowed). A library that loses its write errors
// (the PDF writer on a full disk) leaves a file cut short, without the marker its format ends with.
bool file_ends_with(const QString& path, const QByteArray& marker);

// Throws FileError "{final_path} could not be written: {reason}" for a file that a library left cut
// short: the system's words for a full disk when the folder's disk is (nearly) full, else "the file is
// incomplete".
[[noreturn]] void fail_incomplete_file(const QString& final_path);

// `path`, with `extension` (".pdf", ".xlsx", ".zip") appended unless it already ends in it, case ignored:
// the name a save dialog's answer is written under.
QString with_extension(const QString& path, const QString& extension);

// fsync of a file or folder by path; false when it could not be opened or synced.
bool sync_path(const QString& path);

} // namespace pos
