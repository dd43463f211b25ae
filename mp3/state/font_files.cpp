#include "font_files.h"

#include <fontconfig/fontconfig.h>

namespace {
// The window's font (form_look.cpp); the rule below names it too.
constexpr const char* kFamily = "Nimbus Sans";

// True when the configuration lists the window's font in any format.
bool lists(FcConfig* config)
{
    FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, kFamily, nullptr);
    FcObjectSet* fields = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* found = FcFontList(config, pattern, fields);
    const bool any = found && found->nfont > 0;
    if (found)
        FcFontSetDestroy(found);
    FcObjectSetDestroy(fields);
    FcPatternDestroy(pattern);
    return any;
}

bool leaveOutTypeOneCopies(FcConfig* config)
{
    static const char kRule[] = R"(<?xml version="1.0"?>
<fontconfig><selectfont><rejectfont><pattern>
<patelt name="family"><string>Nimbus Sans</string></patelt>
<patelt name="fontformat"><string>Type 1</string></patelt>
</pattern></rejectfont></selectfont></fontconfig>)";
    return FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kRule), FcFalse);
}
}  // namespace

void loadFontFiles()
{
    // Where only Type 1 copies are installed, the rule would leave the font out altogether:
    // then the configuration as it stands.
    FcConfig* config = FcInitLoadConfig();
    if (config && leaveOutTypeOneCopies(config) && FcConfigBuildFonts(config) && lists(config))
        FcConfigSetCurrent(config);
    else
        FcInit();
    if (config)
        FcConfigDestroy(config);  // the current configuration holds its own reference
}
