#include "host/generated_plugin_registrant.h"

#ifdef TOVRA_HAVE_CAPTURE_PLUGIN
#include "tovra_audio_macos_korvel/tovra_audio_macos_korvel_plugin.h"
#endif

void RegisterGeneratedPlugins(tovra::embedder::PluginRegistry* registry) {
  // The secure store, directory lookup, preference store and URL launcher are Qt
  // libraries that the application links directly; the capture plug-in is the one
  // native plug-in that talks over channels.
#ifdef TOVRA_HAVE_CAPTURE_PLUGIN
  TovraAudioMacosKorvelPlugin::registerWithRegistrar(
      registry->registrarForPlugin(QStringLiteral("TovraAudioMacosKorvelPlugin")));
#else
  (void)registry;
#endif
}
