/*
 * Keeps each added item as a type and its own copy of the bytes, and answers queries by index. An
 * index past the end gives size 0, kError or a null buffer.
 */
#include "platform/gui/IDataPackage.h"

namespace VSTGUI {

void CMemoryDataPackage::addItem(Type type, const void* data, uint32_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Null data stores an empty item whatever size says.
    items.push_back({type, bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>()});
}

uint32_t CMemoryDataPackage::getDataSize(uint32_t index) const {
    return index < items.size() ? static_cast<uint32_t>(items[index].bytes.size()) : 0;
}

IDataPackage::Type CMemoryDataPackage::getDataType(uint32_t index) const {
    return index < items.size() ? items[index].type : kError;
}

uint32_t CMemoryDataPackage::getData(uint32_t index, const void*& buffer, Type& type) const {
    if (index >= items.size()) {
        buffer = nullptr;
        type = kError;
        return 0;
    }
    // Points into the item's vector, valid until the package changes or is destroyed.
    buffer = items[index].bytes.data();
    type = items[index].type;
    return static_cast<uint32_t>(items[index].bytes.size());
}

} // namespace VSTGUI
