// JACK MIDI: ports are listed through a short-lived client; the output is TJackMidiOutputPort.
#include <jack/jack.h>
#include <jack/midiport.h>

#include "midi/MidiPortMatch.h"
#include "midi/MidiSystem.h"
#include "midi/jack/JackClient.h"
#include "midi/jack/JackMidiInputPort.h"
#include "midi/jack/JackMidiOutputPort.h"

namespace {

void Silence(const char*) {}

}  // namespace

jack_client_t* OpenQuietJackClient(const char* name) {
  jack_set_error_function(Silence);
  jack_set_info_function(Silence);
  jack_status_t status{};
  return jack_client_open(name, JackNoStartServer, &status);
}

std::vector<TMidiPortInfo> ListMidiPorts() {
  std::vector<TMidiPortInfo> ports;
  jack_client_t* client = OpenQuietJackClient("ruxbeat-ports");
  if (!client) return ports;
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
    jack_free(names);
  }
  jack_client_close(client);
  return ports;
}

std::unique_ptr<TMidiOutputPort> OpenMidiOutput(const std::string& destination, int channel,
                                                std::string& whyNot) {
  const std::string name =
      MatchMidiPort(ListMidiPorts(), destination, TMidiPortInfo::TDirection::Output, whyNot);
  if (name.empty()) return nullptr;
  return TJackMidiOutputPort::Open(name, channel, whyNot);
}

std::unique_ptr<TMidiInputPort> OpenMidiInput(const std::string& source,
                                              TMidiInputPort::THandler handler,
                                              std::string& whyNot) {
  const std::string name =
      MatchMidiPort(ListMidiPorts(), source, TMidiPortInfo::TDirection::Input, whyNot);
  if (name.empty()) return nullptr;
  return TJackMidiInputPort::Open(name, std::move(handler), whyNot);
}
