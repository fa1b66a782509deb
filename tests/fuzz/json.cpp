// The JSON reader, and the writer against it.
#include "user/src/json.h"

#include "base/bytes.h"
#include "base/panic.h"
#include "base/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = base::as_text({data, size});
    kovra::json::parse(input);

    const std::string text = base::utf8::lossy(input);
    const auto read_back = kovra::json::parse(kovra::json::object({{text, text}}));
    base::ensure(read_back && read_back->get(text).text() == text, "a text did not survive quoting");
    return 0;
}
