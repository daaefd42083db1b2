// The development service's reader of application/x-www-form-urlencoded bodies.

#include "formBody.h"
#include "fuzzInput.h"

// Runs the input through the form parser, then whole through the decoder, even when no form
// results.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    // Looking up a listed key must give the value listed with it.
    if (const auto form = kv::FormBody::parse(body))
        for (const auto& [key, value] : form->values())
            if (form->get(key) != value)
                __builtin_trap();
    (void)kv::FormBody::decode(body);
    return 0;
}
