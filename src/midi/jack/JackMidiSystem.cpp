// JACK MIDI: ports are listed through a short-lived client; the output is TJackMidiOutputPort.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <optional>
#include <string>
#include <vector>

#include "midi/MidiPortMatch.h"
#include "midi/MidiSystem.h"
#include "midi/jack/JackClient.h"
#include "midi/jack/JackMidiInputPort.h"
#include "midi/jack/JackMidiOutputPort.h"

namespace {

// Discards the message it is given; installed below as JACK's error and info handler.
void Silence(const char*) {}

}  // namespace

// Replaces JACK's process-wide error and info handlers with Silence, so JACK messages stay quiet
// for the rest of the process. JackNoStartServer makes the open return null when no server runs,
// instead of launching one.
jack_client_t* OpenQuietJackClient(const char* name) {
  jack_set_error_function(Silence);
  jack_set_info_function(Silence);
  jack_status_t status{};
  return jack_client_open(name, JackNoStartServer, &status);
}

namespace {

// Every MIDI port of the server; nullopt without a server.
std::optional<std::vector<TMidiPortInfo>> ServerMidiPorts() {
  // Each listing opens and closes its own client, so the list reflects the server at the moment of
  // the call.
  jack_client_t* client = OpenQuietJackClient("ruxbeat-ports");
  if (!client) return std::nullopt;
  std::vector<TMidiPortInfo> ports;
  // With no name pattern and no flags, every port of the MIDI type is returned. The result is a
  // null-terminated array, or null when there is none.
  if (const char** names = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, 0)) {
    for (const char** name = names; *name; ++name) {
      const jack_port_t* port = jack_port_by_name(client, *name);
      if (!port) continue;
      TMidiPortInfo info;
      info.Name = *name;
      info.System = "JACK";
      // A port that is a JACK input takes our notes.
      info.Direction = (jack_port_flags(port) & JackPortIsInput) ? TMidiPortInfo::TDirection::Output
                                                                 : TMidiPortInfo::TDirection::Input;
      ports.push_back(std::move(info));
    }
    // The array belongs to JACK and must go back through jack_free, not delete.
    jack_free(names);
  }
  jack_client_close(client);
  return ports;
}

// The full name of the port `name` stands for, or "" with `whyNot` set.
std::string MatchServerPort(const std::string& name, TMidiPortInfo::TDirection direction,
                            std::string& whyNot) {
  const std::optional<std::vector<TMidiPortInfo>> ports = ServerMidiPorts();
  if (!ports) {
    whyNot = "no JACK server is running";
    return {};
  }
  return MatchMidiPort(*ports, name, direction, whyNot);
}

}  // namespace

// A missing server and a server without MIDI ports both give an empty list here.
std::vector<TMidiPortInfo> ListMidiPorts() {
  return ServerMidiPorts().value_or(std::vector<TMidiPortInfo>{});
}

std::unique_ptr<TMidiOutputPort> OpenMidiOutput(const std::string& destination, int channel,
                                                std::string& whyNot) {
  // An empty name means no port matched, and whyNot has already been set, either for a missing
  // server or by MatchMidiPort.
  const std::string name = MatchServerPort(destination, TMidiPortInfo::TDirection::Output, whyNot);
  if (name.empty()) return nullptr;
  return TJackMidiOutputPort::Open(name, channel, whyNot);
}

std::unique_ptr<TMidiInputPort> OpenMidiInput(const std::string& source,
                                              TMidiInputPort::THandler handler,
                                              std::string& whyNot) {
  const std::string name = MatchServerPort(source, TMidiPortInfo::TDirection::Input, whyNot);
  if (name.empty()) return nullptr;
  return TJackMidiInputPort::Open(name, std::move(handler), whyNot);
}
