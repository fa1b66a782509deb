// The questions that the interpreter asks of any object.
#include "aml/object.h"

#include "base/scope.h"

namespace aml::value {

uint8_t Object::type_code() const {
    return std::visit<uint8_t>(base::Overloaded{
                                   [](const Name& name) { return name.value.type_code(); },
                                   [](const FieldUnit&) { return 5; },
                                   [](const Device&) { return 6; },
                                   [](const Event&) { return 7; },
                                   [](const Method&) { return METHOD_TYPE_CODE; },
                                   [](const NativeMethod&) { return METHOD_TYPE_CODE; },
                                   [](const Mutex&) { return 9; },
                                   [](const OperationRegion&) { return 10; },
                                   [](const PowerResource&) { return 11; },
                                   [](const Processor&) { return 12; },
                                   [](const ThermalZone&) { return 13; },
                                   [](const BufferField&) { return 14; },
                                   [](const auto&) { return 0; },
                               },
                               content);
}

std::optional<uint8_t> Object::method_args() const {
    if (const auto* method = get_if<Method>())
        return method->arg_count;
    if (const auto* method = get_if<NativeMethod>())
        return method->arg_count;
    if (const auto* external = get_if<External>(); external && external->arg_count > 0)
        return external->arg_count;
    return std::nullopt;
}

} // namespace aml::value
