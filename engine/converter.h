// Turns one EBK2 book into one text file.
#ifndef PAGEWISP_ENGINE_CONVERTER_H
#define PAGEWISP_ENGINE_CONVERTER_H

// 0 is success; every other value names the kind of failure.
typedef int ConvertResult;

inline constexpr ConvertResult CONVERT_OK = 0;
inline constexpr ConvertResult CONVERT_ERR_OPEN_SOURCE = 1;  // the book cannot be opened
inline constexpr ConvertResult CONVERT_ERR_READ = 2;         // the book ends before a piece does
inline constexpr ConvertResult CONVERT_ERR_DATA = 3;         // a packed stream or the index is corrupt
inline constexpr ConvertResult CONVERT_ERR_OPEN_TARGET = 4;  // the text file cannot be created
inline constexpr ConvertResult CONVERT_ERR_WRITE = 5;        // the text file cannot be written whole
inline constexpr ConvertResult CONVERT_ERR_MEMORY = 6;       // out of memory, or inflated data too long

// Writes FF FE and the book's UTF-16LE text, block by block, into targetPath.
// Both paths are byte strings in the process's code page. Never throws.
ConvertResult ConvertEbk2File(const char* sourcePath, const char* targetPath);

// Encodings the text can be written in. Utf16Le is exactly what the overload above writes.
enum class TextEncoding { Utf16Le, Utf8, Utf8Bom };

// Same as above, transcoding while streaming when an UTF-8 encoding is asked for:
// unpaired surrogates and an odd last byte become U+FFFD. Memory stays bounded.
ConvertResult ConvertEbk2File(const char* sourcePath, const char* targetPath, TextEncoding encoding);

#endif
