// The About box: the application's name, version and build, a link to the
// project's support page and a copyright line.
#pragma once

#include "foundation/ui/ProjectForms.h"

class QLabel;

namespace quendra {

class TURLLabel;

inline constexpr const char* kSupportAddress = "https://quendra.example.org/support";

class TfrmAbout : public TProgramForm {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* owner, FormPlacement placement = {});

    QLabel* lblVersion = nullptr;
    TURLLabel* suiURLLabel1 = nullptr;

protected:
    void FormShow() override;
};

// Shows a fresh About box modally and destroys it when it has been closed.
void ShowAbout();

} // namespace quendra
