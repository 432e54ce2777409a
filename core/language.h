#pragma once

// The languages the console speaks. Chinese is the source of every text; English comes from
// the translation built from translations/kcon_en.ts.

namespace kcon::core {

enum class Language { Chinese, English };

}  // namespace kcon::core
