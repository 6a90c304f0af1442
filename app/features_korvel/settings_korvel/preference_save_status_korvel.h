#pragma once
// Whether the preferences are being kept. A save that fails leaves the new choice in
// force for the run only; the person is told once per spell of failures (the first
// failure after a save that went through, or after the start), not once per choice.

#include "platform/providers/providers.h"

#include <QString>

namespace tovra::app {

struct PreferenceSaveStatusKorvel {
  bool failing = false;  // the latest save failed
  int failedSpells = 0;  // how many spells of failures there have been in this run
  QString message;       // what the person is told about the latest spell
  bool operator==(const PreferenceSaveStatusKorvel&) const = default;
};

class PreferenceSaveStatusNotifierKorvel : public providers::StateNotifier<PreferenceSaveStatusKorvel> {
 public:
  PreferenceSaveStatusNotifierKorvel();

  // A save went through: a spell of failures ends.
  void savedKorvel();
  // A save failed for `reason` ("the disk is full (No space left on device)"): the first
  // failure of a spell starts a new one; later ones change nothing.
  void failedKorvel(const QString& reason);

  // "The setting could not be saved: <reason>. It holds until Tovra quits."
  static QString messageKorvel(const QString& reason);
};

// Application-wide; the root view tells each new spell through the message host.
extern const providers::StateNotifierProvider<PreferenceSaveStatusNotifierKorvel>
    preferenceSaveStatusProviderKorvel;

}  // namespace tovra::app
