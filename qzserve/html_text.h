// Text for HTML pages: what the archive holds is text, never markup.
#pragma once

#include <string>
#include <string_view>

namespace qz::serve {

// `text` with &, <, >, " and ' written as entities: safe in an element and
// in a quoted attribute.
std::string escaped(std::string_view text);

// `part` as one part of a URL path: every byte but letters, digits and
// "-._~" as a %XX escape.
std::string urlPart(std::string_view part);

// The client's own URL, "/clients/BASE/", and the ones below it.
std::string clientUrl(std::string_view base, std::string_view below = "");

}  // namespace qz::serve
