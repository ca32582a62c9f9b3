/*
 * Both overloads run the full conversion and keep only its code; a caller who needs the failing
 * step or system error uses ConvertEbk2Book.
 */
#include "engine/converter.h"

#include "engine/book_conversion.h"

ConvertResult ConvertEbk2File(const char* sourcePath, const char* targetPath) {
  return ConvertEbk2File(sourcePath, targetPath, TextEncoding::Utf16Le);
}

ConvertResult ConvertEbk2File(const char* sourcePath, const char* targetPath, TextEncoding encoding) {
  ConvertTarget target;
  target.path = targetPath;
  ConvertOptions options;
  options.encoding = encoding;
  return ConvertEbk2Book(sourcePath, target, options).result;
}
