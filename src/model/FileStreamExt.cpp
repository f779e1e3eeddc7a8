/*
 * Encodes and decodes the song file's little-endian integers and length-prefixed strings. A write
 * stream forwards bytes to its sink; a read stream takes them from its span through Take, which
 * checks bounds. Pos counts bytes in both directions.
 */
#include "model/FileStreamExt.h"

#include <cstring>
#include <string_view>

#include "model/Cp1252.h"
#include "model/StreamError.h"
#include "model/StreamSink.h"

TFileStreamExt::TFileStreamExt(std::span<const std::uint8_t> bytes) : Input(bytes) {}

TFileStreamExt::TFileStreamExt(TStreamSink& sink) : Sink(&sink) {}

void TFileStreamExt::WriteBytes(const void* data, std::size_t size) {
  if (!Sink) throw EStreamError("stream is not open for writing");
  Sink->Write(static_cast<const std::uint8_t*>(data), size);
  // Pos advances only after the sink accepts the bytes; a throwing sink leaves it unchanged.
  Pos += size;
}

void TFileStreamExt::WriteString(const std::string& text) {
  // The prefix counts Windows-1252 bytes after conversion, not UTF-8 bytes.
  const std::string bytes = Utf8ToCp1252(text);
  WriteInteger(static_cast<std::int32_t>(bytes.size()));
  WriteBytes(bytes.data(), bytes.size());
}

void TFileStreamExt::WriteInteger(std::int32_t value) {
  // Reinterpreting as unsigned writes negative values in two's complement, e.g. -1 as FF FF FF FF.
  WriteColor(static_cast<std::uint32_t>(value));
}

void TFileStreamExt::WriteByte(std::uint8_t value) {
  WriteBytes(&value, 1);
}

void TFileStreamExt::WriteColor(std::uint32_t value) {
  // Lowest byte first: 0x12345678 is written as 78 56 34 12.
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  WriteBytes(bytes, sizeof bytes);
}

const std::uint8_t* TFileStreamExt::Take(std::size_t size) {
  // Comparing against Remaining rather than computing Pos + size cannot overflow; on failure Pos
  // is unchanged.
  if (size > Remaining()) {
    throw EStreamError("unexpected end of file at byte " + std::to_string(Pos));
  }
  const std::uint8_t* data = Input.data() + Pos;
  Pos += size;
  return data;
}

void TFileStreamExt::ReadBytes(void* data, std::size_t size) {
  std::memcpy(data, Take(size), size);
}

std::string TFileStreamExt::ReadString() {
  // The offset of the length prefix, for the error message.
  const std::size_t at = Pos;
  const std::int32_t length = ReadInteger();
  // Checked before anything is allocated: a damaged length must not ask for gigabytes.
  if (length < 0 || static_cast<std::size_t>(length) > Remaining()) {
    throw EStreamError("string length " + std::to_string(length) + " at byte " +
                       std::to_string(at) + " is invalid");
  }
  const auto* bytes = reinterpret_cast<const char*>(Take(static_cast<std::size_t>(length)));
  return Cp1252ToUtf8(std::string_view(bytes, static_cast<std::size_t>(length)));
}

std::int32_t TFileStreamExt::ReadInteger() {
  return static_cast<std::int32_t>(ReadColor());
}

std::uint8_t TFileStreamExt::ReadByte() {
  return *Take(1);
}

std::uint32_t TFileStreamExt::ReadColor() {
  const std::uint8_t* b = Take(4);
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}
