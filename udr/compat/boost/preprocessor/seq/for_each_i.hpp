#pragma once

// Stand-in, used only when Boost is not installed. firebird/Message.h includes this
// header for its FB_MESSAGE macros, which the rendo_udr module does not use (it spells
// out its message layouts), so nothing from Boost.Preprocessor is needed.
