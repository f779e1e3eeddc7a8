#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class TStreamSink;

// Typed little-endian reads and writes of the song file. Reading works on bytes in memory (the
// loader reads the whole file first); writing goes to a sink (memory or a file).
//
// Strings are a 32-bit signed byte count and that many bytes of Windows-1252 text; in memory
// they are UTF-8. A read that cannot be satisfied throws EStreamError saying what and at which
// byte, and never reads or allocates beyond the bytes it was given.
class TFileStreamExt {
 public:
  // Reads `bytes`, which must outlive the stream.
  explicit TFileStreamExt(std::span<const std::uint8_t> bytes);
  // Writes to `sink`, which must outlive the stream.
  explicit TFileStreamExt(TStreamSink& sink);

  void WriteString(const std::string& text);
  void WriteInteger(std::int32_t value);
  void WriteByte(std::uint8_t value);
  void WriteColor(std::uint32_t value);  // stored unchanged
  void WriteBytes(const void* data, std::size_t size);

  std::string ReadString();
  std::int32_t ReadInteger();
  std::uint8_t ReadByte();
  std::uint32_t ReadColor();
  void ReadBytes(void* data, std::size_t size);

  // Bytes read or written so far.
  std::size_t Position() const { return Pos; }
  // Bytes left to read.
  std::size_t Remaining() const { return Input.size() - Pos; }

 private:
  const std::uint8_t* Take(std::size_t size);

  std::span<const std::uint8_t> Input;
  TStreamSink* Sink = nullptr;
  std::size_t Pos = 0;
};
