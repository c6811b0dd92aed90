#pragma once

#include "ClipDecoderApi.h"

#include <QLibrary>
#include <QString>

namespace rendo {

// The clip decoder module (modules/librendo_clip.so in the programs' folder), loaded from a file at the first clip it
// is asked for, so that a program's start does not load FFmpeg's hundred-odd libraries. A missing, unloadable or
// other-version module is never an error: no clip file decodes then, and the progress dialogs play no animation. A
// loaded module stays for the life of the process.
class ClipDecoderModule
{
public:
    static constexpr const char* kFolder = "modules";
    static constexpr const char* kFileName = "librendo_clip.so";

    // The functions of a usable module.
    struct Functions
    {
        decltype(&rendo_clip_open) open = nullptr;
        decltype(&rendo_clip_interval_ms) intervalMs = nullptr;
        decltype(&rendo_clip_next) next = nullptr;
        decltype(&rendo_clip_read) read = nullptr;
        decltype(&rendo_clip_close) close = nullptr;
    };

    // Nothing is loaded until Api() is first called.
    explicit ClipDecoderModule(QString path);
    ClipDecoderModule(const ClipDecoderModule&) = delete;
    ClipDecoderModule& operator=(const ClipDecoderModule&) = delete;

    // The module the programs decode with: kFileName in kFolder of the running program's folder
    // (where an installation and the build tree put it), or the file UseFile named.
    static ClipDecoderModule& Shared();
    // The module of a program file.
    static QString FileFor(const QString& program);
    // Names the file of Shared() for programs that run from elsewhere than the programs'
    // folder (tests, tools); no effect once Shared() has been used.
    static void UseFile(const QString& path);

    // Loads the module at the first call; nullptr when it is not usable.
    const Functions* Api();

private:
    bool Load();

    QLibrary m_library;
    Functions m_functions;
    bool m_tried = false;
    bool m_usable = false;
};

} // namespace rendo
