#pragma once
// Typed errors of the core. Each carries a message a person can act on:
// which file or entry, and what was wrong with it.
#include <stdexcept>
#include <string>

namespace glossarion {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fewer bytes were available than an exact read asked for.
class StreamReadError : public Error {
public:
    using Error::Error;
};

// A write, seek or size change of a stream failed (disk full, closed file).
class StreamWriteError : public Error {
public:
    using Error::Error;
};

// Data that is present but malformed: counts or offsets outside the data,
// values a format does not allow, damaged compressed streams.
class FormatError : public Error {
public:
    using Error::Error;
};

// A file could not be opened, created, renamed or deleted. The code is the
// Windows-style system error code that the message box shows.
class FileError : public Error {
public:
    FileError(const std::string& message, unsigned code) : Error(message), code_(code) {}
    unsigned Code() const { return code_; }

private:
    unsigned code_;
};

}  // namespace glossarion
