#include "app/window/StepForwarders.h"

#include <unordered_set>

#include <QMetaObject>
#include <QObject>

#include "app/window/StepForwarder.h"
#include "model/Song.h"

TStepForwarders::TStepForwarders(QObject& context, std::function<void()> stepped)
    : Context(context),
      Stepped(std::make_shared<const std::function<void()>>(std::move(stepped))) {}

TStepForwarders::~TStepForwarders() {
  Mute();
}

void TStepForwarders::Mute() {
  for (auto& [pattern, forwarder] : Forwarders) forwarder->SetActive(false);
}

void TStepForwarders::Listen(TSong& song, int index) {
  std::unordered_set<const TDrumPattern*> present;
  for (int i = 0; i < song.PatternCount(); ++i) present.insert(song.Patterns[i]);
  std::erase_if(Forwarders, [&](const auto& entry) { return !present.contains(entry.first); });

  for (int i = 0; i < song.PatternCount(); ++i) {
    TDrumPattern& pattern = *song.Patterns[i];
    auto found = Forwarders.find(&pattern);
    // A pattern without a handler is new, even when it took the address of a deleted one.
    if (found == Forwarders.end() || !pattern.OnStep.IsSet()) {
      // Queued even when raised on this thread (a start plays its first step at once), so the
      // handler never runs inside the command that started playback.
      auto forwarder = std::make_shared<TStepForwarder>([context = &Context, stepped = Stepped] {
        QMetaObject::invokeMethod(context, *stepped, Qt::QueuedConnection);
      });
      pattern.OnStep.Set([forwarder](TDrumPattern&) { (*forwarder)(); });
      found = Forwarders.insert_or_assign(&pattern, std::move(forwarder)).first;
    }
    found->second->SetActive(i == index);
  }
}
