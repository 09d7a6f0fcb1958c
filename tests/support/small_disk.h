#pragma once

#include <QString>
#include <QTemporaryDir>

namespace pos::test {

// A tmpfs of a few megabytes mounted on a temporary folder, for the full-disk tests; unmounted again when
// destroyed. Mounting needs the right to mount (root or a capability): where it is missing, ok() is false
// and why() says so, and the test skips with that message.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return mounted_; }
    QString why() const { return why_; }
    QString dir() const { return dir_.path(); }
    QString path(const QString& name) const;
    // Fills the disk with a filler file until no more than `left` bytes are free.
    void fill_leaving(qint64 left) const;
    qint64 free_bytes() const;

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString why_;
};

} // namespace pos::test

// Skips the calling test where a small disk cannot be mounted.
#define POS_REQUIRE_SMALL_DISK(disk)                                                                         \
    do {                                                                                                     \
        if (!(disk).ok()) QSKIP(qPrintable(QStringLiteral("needs a small tmpfs: ") + (disk).why()));         \
    } while (0)
