#pragma once

#include <QString>
#include <stdexcept>

namespace pos {

// Every failure the program reports to its user derives from this: what() is one sentence (or the
// database's own description) that a screen can show where a message says "{error}".
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromUtf8(what()); }
};

// A file could not be written, read, copied or moved.
class FileError : public Error {
public:
    using Error::Error;
};

} // namespace pos
