// The one error raised while reading a scene document: the data ended before a value, a
// length or count cannot fit in what remains, or a record names a class we cannot read.
// The loader turns it into its load failure.
#pragma once

#include <stdexcept>
#include <string>

class DocumentError : public std::runtime_error {
 public:
  explicit DocumentError(const std::string& what) : std::runtime_error(what) {}
};
