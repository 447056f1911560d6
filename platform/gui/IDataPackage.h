// Dragged or pasted data handed to a view's drop handler: a list of items, each a type and bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VSTGUI {

class IDataPackage {
public:
    enum Type : int32_t {
        kFilePath = 0, // UTF-8 path, not terminated
        kText,         // UTF-8 text, not terminated
        kBinary,
        kError = -1,
    };
    virtual ~IDataPackage() = default;

    virtual uint32_t getCount() const = 0;
    virtual uint32_t getDataSize(uint32_t index) const = 0;
    virtual Type getDataType(uint32_t index) const = 0;
    // buffer := the item's bytes (valid while the package lives); returns their count, 0 and
    // kError for an index out of range.
    virtual uint32_t getData(uint32_t index, const void*& buffer, Type& type) const = 0;
};

// A package held in memory.
class CMemoryDataPackage final : public IDataPackage {
public:
    void addItem(Type type, const void* data, uint32_t size);
    void addText(const std::string& text) { addItem(kText, text.data(), static_cast<uint32_t>(text.size())); }
    void addFilePath(const std::string& path) {
        addItem(kFilePath, path.data(), static_cast<uint32_t>(path.size()));
    }

    uint32_t getCount() const override { return static_cast<uint32_t>(items.size()); }
    uint32_t getDataSize(uint32_t index) const override;
    Type getDataType(uint32_t index) const override;
    uint32_t getData(uint32_t index, const void*& buffer, Type& type) const override;

private:
    struct Item {
        Type type;
        std::vector<uint8_t> bytes;
    };
    std::vector<Item> items;
};

} // namespace VSTGUI
