/*
 * Implements immutable string-keyed dictionaries as a vector of text and value pairs, searched
 * from the front. Creation checks the keys and values before it allocates, copies the key texts
 * and retains the values; the callback arguments are ignored. Lookups return borrowed values, and
 * key objects are made only when a caller asks for the key list.
 */
#include "macos/CFDictionary.h"

#include "macos/CFObject.h"

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0};

CFTypeID CFDictionaryGetTypeID() { return HostCF::kDictionary; }

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks*, const CFDictionaryValueCallBacks*)
{
    if (numValues < 0 || (numValues > 0 && (keys == nullptr || values == nullptr)))
        return nullptr;
    for (CFIndex i = 0; i < numValues; ++i) {
        if (keys[i] == nullptr || values[i] == nullptr || CFGetTypeID(keys[i]) != HostCF::kString)
            return nullptr;
    }
    // Keys are kept as their texts; a repeated key keeps the last value.
    auto* dict = new __CFDictionary;
    // A repeated key keeps its first position: keys a, b, a with values 1, 2, 3 give a=3, b=2 and
    // a count of 2.
    for (CFIndex i = 0; i < numValues; ++i) {
        const std::string key = static_cast<CFStringRef>(keys[i])->utf8;
        // The dictionary takes its own reference here, which its destructor gives back; a value
        // that gets replaced loses its reference below.
        CFTypeRef value = CFRetain(values[i]);
        bool replaced = false;
        for (auto& entry : dict->entries) {
            if (entry.first == key) {
                HostCF::Release(entry.second);
                entry.second = value;
                replaced = true;
            }
        }
        if (!replaced)
            dict->entries.emplace_back(key, value);
    }
    return dict;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary)
{
    return dictionary == nullptr ? 0 : static_cast<CFIndex>(dictionary->entries.size());
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key)
{
    if (dictionary == nullptr || key == nullptr || CFGetTypeID(key) != HostCF::kString)
        return nullptr;
    const std::string& name = static_cast<CFStringRef>(key)->utf8;
    for (const auto& [k, value] : dictionary->entries)
        if (k == name)
            return value;
    return nullptr;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys, const void** values)
{
    if (dictionary == nullptr)
        return;
    // The keys are made on demand and kept with the dictionary, as CF keeps its own.
    auto* dict = const_cast<__CFDictionary*>(dictionary);
    // Equal sizes count as already made, so a second call hands out the same key objects; the
    // dictionary's destructor releases them.
    if (keys != nullptr && dict->keys.size() != dict->entries.size()) {
        for (CFTypeRef key : dict->keys)
            HostCF::Release(key);
        dict->keys.clear();
        for (const auto& entry : dict->entries)
            dict->keys.push_back(HostCF::MakeString(entry.first));
    }
    // No array length is passed in, so each array given must have room for CFDictionaryGetCount
    // entries.
    for (std::size_t i = 0; i < dict->entries.size(); ++i) {
        if (keys != nullptr)
            keys[i] = dict->keys[i];
        if (values != nullptr)
            values[i] = dict->entries[i].second;
    }
}
