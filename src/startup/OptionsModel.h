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
    QString ociLibraryFolder;       // OCI_LIB_DIR; empty: the usual library search
};

class OptionsModel
{
public:
    explicit OptionsModel(AppState &state);

    OptionValues current() const;
    // The folder dialog's choice for box `index`, or nullopt to keep the box.
    std::optional<QString> chooseFolder(int index);
    // The folder boxes' labels, PATHA to PATHD.
    static QString folderLabel(int index);
    static constexpr int kSaved = -1;
    static constexpr int kNotWritten = 4;
    static constexpr int kOciFolderBox = 5; // the client library's folder box
    // Validates and saves the eight options in one write of the settings file.
    // On refusal returns, after a warning, the index of the folder box to focus
    // (0 to 3, kOciFolderBox), or kNotWritten when the file refused the write; then nothing is
    // saved and neither the globals nor `values` change. On success kSaved,
    // with `values.folders` ending in the separator as saved.
    int save(OptionValues &values);

private:
    AppState &m_state;
};

} // namespace veld
