#pragma once
// What the options screen decides: the four flags and four default folders,
// validated and saved to the settings file and the option globals at once.

#include "startup/AppState.h"

#include <array>

namespace veld
{

struct OptionValues {
    bool noMessages = false;
    bool commaNumbers = false;
    bool traceOn = false;
    bool savePositions = false;
    std::array<QString, 4> folders; // PATHA to PATHD, as typed
    QString ociLibraryFolder;       // OCI_LIB_DIR: the Oracle client library's folder, empty for the usual search
};

class OptionsModel
{
public:
    explicit OptionsModel(AppState &state);

    OptionValues current() const;
    // The folder dialog's choice for box `index`, or nullopt to keep the box.
    std::optional<QString> chooseFolder(int index);
    // Validates and saves. On refusal returns the index of the folder box to
    // focus (0 to 3, 4 for the client library's folder) after a warning; on
    // success -1, with `values.folders` ending in the separator as saved.
    int save(OptionValues &values);

private:
    AppState &m_state;
};

} // namespace veld
