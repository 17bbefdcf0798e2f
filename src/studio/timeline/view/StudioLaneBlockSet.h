#pragma once

#include <map>
#include <set>
#include <vector>

#include <QPointer>

#include "foundation/Uuid.h"

namespace studio {

// The block widgets of a lane, one per item id. `sync` reuses the block of an id still shown
// (a drag under way keeps its widget and its origin), makes one for a new id and retires the
// others: hidden at once and deleted later, as the retired block may be the one whose menu
// action or gesture is running. A block in a drag is kept even when its item leaves the view.
template <typename Block>
class StudioLaneBlockSet {
public:
    // `items` are the ones to show; `make` builds a block, `update(block, item)` feeds it.
    template <typename Item, typename Make, typename Update>
    void sync(const std::vector<Item>& items, Make make, Update update) {
        std::set<foundation::Uuid> shown;
        for (const Item& item : items) {
            const foundation::Uuid id = item.id();
            shown.insert(id);
            QPointer<Block>& block = m_blocks[id];
            if (!block) {
                block = make();
                block->show();  // a child made after its lane was shown starts hidden
            }
            update(*block, item);
        }
        for (auto it = m_blocks.begin(); it != m_blocks.end();) {
            if (shown.contains(it->first) || (it->second && it->second->isDragging())) {
                ++it;
                continue;
            }
            if (it->second) {
                it->second->hide();
                it->second->deleteLater();
            }
            it = m_blocks.erase(it);
        }
    }

    [[nodiscard]] std::vector<Block*> blocks() const {
        std::vector<Block*> list;
        for (const auto& [id, block] : m_blocks) {
            if (block && !block->isHidden()) list.push_back(block);
        }
        return list;
    }
    [[nodiscard]] Block* find(const foundation::Uuid& id) const {
        const auto found = m_blocks.find(id);
        return found == m_blocks.end() ? nullptr : found->second.data();
    }

private:
    std::map<foundation::Uuid, QPointer<Block>> m_blocks;
};

}  // namespace studio
