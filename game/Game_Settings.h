// The game's fixed values, kept in one place: the analytics property the
// start-up names, the news text shown until the team sends its own, and
// the named settings of the news request (tests point it at a local
// server).
#pragma once

#include <cstddef>
#include <string>

namespace game {

/// Named settings of the game, one default each; tests and embedding
/// programs change them before the game starts.
struct GameSettingsRecord
{
    /// The address the splash screen asks for the team's news text.
    std::string newsAddress = "http://news.brimbolt.example/api/message.php";
    /// Longest news reply, in bytes, that is shown and stored; a longer one
    /// counts as a failed request.
    size_t newsReplyLimit = 65536;
    /// The advertised game's web site, opened when the advert's picture is
    /// clicked.
    std::string advertAddress = "https://vuxa.example/";
    /// The about screen's links, each shown without its scheme: the game's
    /// web site, the company's, the partner firm's and the page of the
    /// sound library that supplied the water-drop sound.
    std::string aboutGameAddress = "https://brimbolt.example/";
    std::string aboutCompanyAddress = "https://talvern.example/";
    std::string aboutPartnerAddress = "https://corvaso.example/";
    std::string aboutSoundAddress = "https://sounds.example/water-dripping";
};
inline GameSettingsRecord GameSettings;

/// The file in the save folder that keeps the player's settings.
inline constexpr const char* SETTINGS_FILE = "settings.ini";

/// The analytics property identifier (the extension does nothing here).
inline constexpr const char* ANALYTICS_PROPERTY = "UA-00000000-1";

/// The about screen's notice line under the game's link, and the three
/// people it credits.
inline constexpr const char* ABOUT_NOTICE = "Copyright Talvern Inc. All rights reserved.";
inline constexpr const char* ABOUT_PRODUCER = "Mara Quillon";
inline constexpr const char* ABOUT_DEVELOPER = "Teodor Vask";
inline constexpr const char* ABOUT_ARTIST = "Ilse Marrow";

/// The default news text, base64 of plain text with "<br>" line breaks.
inline constexpr const char* DEFAULT_NEWS_TEXT =
    "V2VsY29tZSB0byBCcmltYm9sdCE8YnI+VGhlIG9sZCBjZW1lbnQgd29ya3Mgb24gdGhlIGVkZ2Ugb2YgdG93biB3ZXJlIHNlYWxl"
    "ZCBmb3IgYSByZWFzb24uIE5vYm9keSByZW1lbWJlcnMgd2hvIHBvdXJlZCB0aGUgbGFzdCBsb2FkLCBidXQgZXZlcnlib2R5IHJl"
    "bWVtYmVycyB0aGUgbmlnaHQgdGhlIGtpbG5zIGxpdCB0aGVtc2VsdmVzIGFuZCB0aGUgZmlyc3QgZGVtb25zIGNsaW1iZWQgb3V0"
    "IG9mIHRoZSBhc2guPGJyPllvdSBhcmUgdGhlIGxhc3Qgc2hpZnQgd29ya2VyIHN0aWxsIG9uIHRoZSBzaXRlLiBZb3VyIGxhbXAg"
    "aXMgbG93LCB5b3VyIGJvb3RzIGFyZSBoZWF2eSBhbmQgdGhlIGdhdGUgaXMgd2VsZGVkIHNodXQsIHNvIHRoZSBvbmx5IHdheSBv"
    "dXQgaXMgdGhyb3VnaCB0aGVtLjxicj5SdW4gYWxvbmcgdGhlIGdpcmRlcnMsIGNsaW1iIHRoZSBsYWRkZXJzIGFuZCBrZWVwIG1v"
    "dmluZzogdGhlIGRlbW9ucyBhcmUgZmFzdGVyIHRoYW4gdGhleSBsb29rIGFuZCB0aGV5IG5ldmVyIHN0b3AgY29taW5nLiBFdmVy"
    "eSBvbmUgeW91IHB1dCBkb3duIGJ1eXMgeW91IGEgbGl0dGxlIG1vcmUgdGltZSwgYW5kIGV2ZXJ5IHNlY29uZCB5b3Ugc3Vydml2"
    "ZSBjb3VudHMgdG93YXJkcyB5b3VyIHNjb3JlLjxicj5Vc2UgdGhlIGFycm93IGtleXMgb3IgdGhlIG1vdmUgcGFkIHRvIHJ1biBh"
    "bmQgY2xpbWIsIGFuZCB0aGUgbW91c2Ugb3IgdGhlIHNob290IHBhZCB0byBhaW0gYW5kIGZpcmUuIFByZXNzIEVzY2FwZSBvciBN"
    "IGF0IGFueSB0aW1lIHRvIHBhdXNlIHRoZSBnYW1lIGFuZCBjaGFuZ2UgdGhlIG9wdGlvbnMuPGJyPllvdXIgYmVzdCB0ZW4gcm91"
    "bmRzIGFyZSBrZXB0IG9uIHRoZSBoaWdoLXNjb3JlIHRhYmxlLiBCZWF0IHRoZW0sIHRoZW4gYmVhdCB0aGVtIGFnYWluLjxicj5U"
    "aGlzIG1lc3NhZ2UgaXMgcmVwbGFjZWQgYnkgbmV3cyBmcm9tIHRoZSB0ZWFtIHdoZW5ldmVyIHRoZXJlIGlzIHNvbWUgdG8gdGVs"
    "bCwgc28gbG9vayBvdXQgZm9yIG5ldyBsZXZlbHMgYW5kIHVwZGF0ZXMuPGJyPlRoYW5rIHlvdSBmb3IgcGxheWluZywgYW5kIGdv"
    "b2QgbHVjayBkb3duIHRoZXJlLjxicj5Ob3cgcGljayB1cCB5b3VyIGxhbXAgYW5kIGdvLjxicj4tIFRoZSB0ZWFt";

} // namespace game
