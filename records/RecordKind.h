#pragma once

namespace Quellon {

// The two kinds of record that every list, window and store is about. The
// values are kept where a kind is stored or passed as a number.
enum class RecordKind { House = 0, Client = 1 };

} // namespace Quellon
