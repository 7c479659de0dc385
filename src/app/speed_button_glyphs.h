#pragma once

#include <QIcon>

// The main window's tool-bar glyphs. The program draws them itself, at the
// size and pixel ratio each button asks for, so that opening the window reads
// no image file and searches no icon theme.
enum class SpeedGlyph {
    Exit,
    Password,
    NewSite,
    CloseSite,
    OpenSite,
    RemoteCall,
};

QIcon SpeedButtonGlyph(SpeedGlyph glyph);
