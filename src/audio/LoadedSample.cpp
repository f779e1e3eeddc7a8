#include "audio/LoadedSample.h"

#include "engine/AudioEngine.h"

TLoadedSample::~TLoadedSample() {
  TAudioEngine::Instance().SampleFree(SampleHandle);
}

std::shared_ptr<const TLoadedSample> TLoadedSample::Load(const std::string& path, int maxVoices,
                                                         std::string* whyNot) {
  const TSampleHandle handle = TAudioEngine::Instance().SampleLoad(path, maxVoices, whyNot);
  if (handle == 0) return nullptr;
  // From here on the handle has an owner, even if the control block cannot be allocated.
  auto owner = std::make_unique<TLoadedSample>(handle);
  return std::shared_ptr<const TLoadedSample>(std::move(owner));
}
