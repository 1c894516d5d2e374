#include "gs/BM.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "app/Host.h"

namespace {

// The master pointer sits first, so the handle (its address) reads as char**.
struct Block {
    char* data = nullptr;
    GSSize size = 0;
};

}  // namespace

GSHandle BMAllocateHandle(GSSize nBytes, GSFlags flags, short /*actionCode*/)
{
    if (nBytes < 0 || HostApp::InjectedFailure("BMAllocateHandle") != NoError)
        return nullptr;
    Block* block = new (std::nothrow) Block;
    if (block == nullptr)
        return nullptr;
    // One byte at least, so that an empty block still has a master pointer.
    block->data = static_cast<char*>(std::malloc(static_cast<size_t>(nBytes > 0 ? nBytes : 1)));
    if (block->data == nullptr) {
        delete block;
        return nullptr;
    }
    if (flags & ALLOCATE_CLEAR)
        std::memset(block->data, 0, static_cast<size_t>(nBytes > 0 ? nBytes : 1));
    block->size = nBytes;
    return &block->data;
}

void BMKillHandle(GSHandle* handle)
{
    if (handle == nullptr || *handle == nullptr)
        return;
    Block* block = reinterpret_cast<Block*>(*handle);
    std::free(block->data);
    delete block;
    *handle = nullptr;
}

GSSize BMGetHandleSize(const GSHandle handle)
{
    return handle == nullptr ? 0 : reinterpret_cast<const Block*>(handle)->size;
}
