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

// Input that core refuses (a missing name, a quantity of 0, a step the user may not take): the title and
// text of the message the user sees, shown as a warning. Nothing has been written.
class InputError : public Error {
public:
    InputError(const QString& title, const QString& text)
        : Error(text)
        , title_(title)
    {
    }
    const QString& title() const { return title_; }

private:
    QString title_;
};

// A file could not be written, read, copied or moved.
class FileError : public Error {
public:
    using Error::Error;
};

} // namespace pos
