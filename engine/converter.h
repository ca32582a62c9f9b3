// Turns one EBK2 book into one text file.
#ifndef PAGEWISP_ENGINE_CONVERTER_H
#define PAGEWISP_ENGINE_CONVERTER_H

#include "engine/convert_result.h"  // the codes ConvertEbk2File returns

// Writes FF FE and the book's UTF-16LE text, block by block, into targetPath.
// Both paths are byte strings in the process's code page. Never throws.
ConvertResult ConvertEbk2File(const char* sourcePath, const char* targetPath);

// Encodings the text can be written in. Utf16Le is exactly what the overload above writes.
// Gb18030 holds every character of Unicode, without a byte-order mark.
enum class TextEncoding { Utf16Le, Utf8, Utf8Bom, Gb18030 };

// Same as above, transcoding while streaming when another encoding is asked for:
// unpaired surrogates and an odd last byte become U+FFFD. Memory stays bounded.
ConvertResult ConvertEbk2File(const char* sourcePath, const char* targetPath, TextEncoding encoding);

#endif
