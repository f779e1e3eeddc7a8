/*
 * Parses a Standard MIDI File held in a byte span into a TMidiContent. Read checks the MThd
 * header, then walks the chunks and hands each MTrk chunk to a TReader. The reader decodes events
 * through a TCursor that is bounded by that chunk, and appends notes, tempos, metres, track names
 * and sequencer data to the shared content. Every refusal is thrown as a TBadFile that carries a
 * byte offset. Read catches it once, clears the content and returns the message. When all tracks
 * are read, each list is stable-sorted by tick, so tracks interleave while events of one tick keep
 * file order.
 */
#include "import/MidiReader.h"

#include <algorithm>
#include <stdexcept>

namespace {

// A refusal, with where in the file it was found.
struct TBadFile : std::runtime_error {
  TBadFile(std::size_t offset, const std::string& what)
      : std::runtime_error(what + " (at byte " + std::to_string(offset) + ")") {}
};

// Reads from Bytes between At and End. Every read checks End first, so no event can reach past its
// own chunk. At never passes End, because Byte throws first and Take checks the length.
class TCursor {
 public:
  TCursor(std::span<const std::uint8_t> bytes, std::size_t start, std::size_t end)
      : Bytes(bytes), At(start), End(end) {}
  std::size_t Offset() const { return At; }
  bool AtEnd() const { return At >= End; }
  std::uint8_t Peek() const {
    if (At >= End) throw TBadFile(At, "Unexpected end of track");
    return Bytes[At];
  }
  std::uint8_t Byte() {
    const std::uint8_t value = Peek();
    ++At;
    return value;
  }
  // Reads most significant byte first: bytes 00 60 with count 2 give 96.
  std::uint32_t BigEndian(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | Byte();
    return value;
  }
  // A variable-length quantity: at most four bytes of seven bits.
  std::uint32_t Variable() {
    const std::size_t start = At;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t byte = Byte();
      value = value << 7 | (byte & 0x7F);
      if ((byte & 0x80) == 0) return value;
    }
    throw TBadFile(start, "A variable-length number runs over four bytes");
  }
  std::span<const std::uint8_t> Take(std::uint32_t count) {
    // Compares the space left with count, so At + count cannot wrap around.
    if (End - At < count) throw TBadFile(At, "Event data runs past the end of its track");
    const std::span<const std::uint8_t> data = Bytes.subspan(At, count);
    At += count;
    return data;
  }

 private:
  std::span<const std::uint8_t> Bytes;
  std::size_t At;
  std::size_t End;
};

// Program change (Cx) and channel pressure (Dx) carry one data byte; every other channel message
// carries two. Only statuses 80..EF reach this.
int DataBytes(std::uint8_t status) {
  const int kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

class TReader {
 public:
  explicit TReader(TMidiContent& content) : Content(content) {}

  // Delta times are added to tick, so every event gets its absolute tick within this track. A name
  // slot is pushed first, so TrackNames stays one per MTrk chunk even when the track has no name.
  void Track(std::span<const std::uint8_t> bytes, std::size_t start, std::size_t end, int index) {
    TCursor in(bytes, start, end);
    std::int64_t tick = 0;
    std::uint8_t running = 0;
    Content.TrackNames.emplace_back();
    while (!in.AtEnd()) {
      tick += in.Variable();
      const std::size_t eventOffset = in.Offset();
      std::uint8_t status = in.Peek();
      // A data byte here means running status: the last channel status repeats. The byte is left
      // unread so that the data loop below reads it.
      if (status < 0x80) {
        if (running == 0) throw TBadFile(eventOffset, "A data byte where an event should start");
        status = running;
      } else {
        in.Byte();
      }
      // Meta and SysEx events leave running untouched, so a channel message after them may still
      // use running status.
      if (status == 0xFF) {
        const std::uint8_t type = in.Byte();
        const std::span<const std::uint8_t> data = in.Take(in.Variable());
        if (type == 0x2F) break;  // end of track: whatever follows is not part of it
        Meta(type, data, tick, eventOffset);
      } else if (status == 0xF0 || status == 0xF7) {
        in.Take(in.Variable());  // SysEx: skipped
      } else if (status >= 0xF0) {
        throw TBadFile(eventOffset, "A system message that a file cannot hold");
      } else {
        running = status;
        std::uint8_t data[2] = {0, 0};
        for (int i = 0; i < DataBytes(status); ++i) {
          data[i] = in.Byte();
          if (data[i] >= 0x80)
            throw TBadFile(in.Offset() - 1, "A status byte inside a channel message");
        }
        // Only note-ons with a velocity above zero are kept; a zero velocity is a note-off. Count
        // is called before the push, so the limit is reached before memory grows.
        if ((status & 0xF0) == 0x90 && data[1] > 0) {
          Count(eventOffset);
          Content.Notes.push_back({tick, status & 0x0F, data[0], data[1], index});
        }
      }
    }
    // The track's last tick includes the delta of its end-of-track event, and EndTick keeps the
    // largest over all tracks.
    Content.EndTick = std::max(Content.EndTick, tick);
  }

 private:
  // One counter covers notes, tempos, time signatures and sequencer data across every track, which
  // bounds the total the file can add.
  void Count(std::size_t offset) {
    if (++Events > TMidiReader::MaxEvents)
      throw TBadFile(offset, "More than " + std::to_string(TMidiReader::MaxEvents) +
                                 " notes and tempo or metre changes");
  }

  void Meta(std::uint8_t type, std::span<const std::uint8_t> data, std::int64_t tick,
            std::size_t offset) {
    switch (type) {
      case 0x03:
        // A track keeps its first non-empty name.
        if (Content.TrackNames.back().empty())
          Content.TrackNames.back().assign(data.begin(), data.end());
        break;
      case 0x51: {
        if (data.size() < 3) throw TBadFile(offset, "A tempo event shorter than three bytes");
        // Three big-endian bytes, e.g. 07 A1 20 gives 500000 microseconds per quarter, which is
        // 120 quarters per minute.
        const std::uint32_t value =
            std::uint32_t{data[0]} << 16 | std::uint32_t{data[1]} << 8 | data[2];
        if (value == 0) throw TBadFile(offset, "A tempo of zero microseconds per quarter");
        Count(offset);
        Content.Tempos.push_back({tick, value});
        break;
      }
      case 0x58: {
        if (data.size() < 2) throw TBadFile(offset, "A time signature shorter than two bytes");
        // The second byte is the denominator's power of two: 2 gives a quarter, so 4. Exponents
        // above 6 and zero numerators are refused.
        if (data[0] == 0 || data[1] > 6)
          throw TBadFile(offset, "A time signature of " + std::to_string(data[0]) + "/2^" +
                                     std::to_string(data[1]) + " cannot be a bar");
        Count(offset);
        Content.TimeSignatures.push_back({tick, data[0], 1 << data[1]});
        break;
      }
      case 0x7F:
        Count(offset);
        Content.SequencerData.push_back({tick, {data.begin(), data.end()}});
        break;
      default:
        break;
    }
  }

  TMidiContent& Content;
  std::int64_t Events = 0;
};

}  // namespace

bool TMidiReader::Read(std::span<const std::uint8_t> bytes, TMidiContent& content,
                       std::string& error) {
  // Cleared first, so nothing from an earlier read survives into this one.
  content = {};
  error.clear();
  try {
    // Fourteen bytes are the 8-byte chunk head plus the six header fields read below.
    if (bytes.size() < 14 || !std::equal(bytes.begin(), bytes.begin() + 4, "MThd"))
      throw TBadFile(0, "Not a MIDI file: it does not start with a MThd header");
    TCursor header(bytes, 4, bytes.size());
    const std::uint32_t headerLength = header.BigEndian(4);
    if (headerLength < 6) throw TBadFile(4, "The header is shorter than six bytes");
    content.Format = static_cast<int>(header.BigEndian(2));
    header.BigEndian(2);  // the track count: the chunks present are read, however many
    const std::uint32_t division = header.BigEndian(2);
    if (content.Format > 1)
      throw TBadFile(8, "A type " + std::to_string(content.Format) +
                            " MIDI file: only types 0 and 1 can be imported");
    if ((division & 0x8000) != 0)
      throw TBadFile(12,
                     "Time in SMPTE frames: only files timed in ticks per quarter can be "
                     "imported");
    if (division == 0) throw TBadFile(12, "Zero ticks per quarter note");
    content.TicksPerQuarter = static_cast<int>(division);
    // At least 14 bytes are present, so the subtraction cannot wrap. Extra header bytes beyond six
    // are skipped, because chunks start at 8 + headerLength.
    if (bytes.size() - 8 < headerLength)
      throw TBadFile(4, "The header runs past the end of the file");

    TReader reader(content);
    std::size_t at = 8 + std::size_t{headerLength};
    int tracks = 0;
    // At least an 8-byte chunk head must remain; fewer trailing bytes are ignored. Since at never
    // passes size, the subtraction is sound.
    while (bytes.size() - at >= 8) {
      TCursor chunk(bytes, at, bytes.size());
      const bool isTrack = std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4, "MTrk");
      chunk.BigEndian(4);
      const std::uint32_t length = chunk.BigEndian(4);
      const std::size_t start = at + 8;
      if (bytes.size() - start < length)
        throw TBadFile(at, "A chunk of " + std::to_string(length) +
                               " bytes runs past the end "
                               "of the file");
      // Chunks other than MTrk are skipped by their length. Only tracks get an index, so a note's
      // Track counts MTrk chunks alone.
      if (isTrack) reader.Track(bytes, start, start + length, tracks++);
      at = start + length;
    }
    if (tracks == 0) throw TBadFile(at, "The file has no track");
  } catch (const TBadFile& bad) {
    error = bad.what();
    content = {};
    return false;
  }
  // Stable sorting interleaves the tracks by tick while keeping file order within a tick, as
  // TMidiContent promises.
  std::stable_sort(
      content.Notes.begin(), content.Notes.end(),
      [](const TMidiContent::TNote& a, const TMidiContent::TNote& b) { return a.Tick < b.Tick; });
  auto byTick = [](const auto& a, const auto& b) { return a.Tick < b.Tick; };
  std::stable_sort(content.Tempos.begin(), content.Tempos.end(), byTick);
  std::stable_sort(content.TimeSignatures.begin(), content.TimeSignatures.end(), byTick);
  std::stable_sort(content.SequencerData.begin(), content.SequencerData.end(), byTick);
  return true;
}
