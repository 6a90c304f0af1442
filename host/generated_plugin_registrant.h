#pragma once

#include "platform/embedder/plugin_registry.h"

// Registers the native plug-ins, in order, with the registry.
void RegisterGeneratedPlugins(tovra::embedder::PluginRegistry* registry);
