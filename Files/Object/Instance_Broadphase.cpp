#include "Files/Object/Instance_Broadphase.h"

#include "Files/Object/Broadphase_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"

#include <algorithm>
#include <cmath>
#include <memory>

BroadphaseState Broadphase;

namespace {

// Pixels an instance's box is grown by on every side when it is filed in
// cells again after a change (the cells are those of the box itself): the
// queries meet the grown box, then test the instance itself, and a box
// that moves within it and stays in the same cells is not re-filed.
constexpr int32_t GRID_FILING_SLACK = 8;

// Pixel coordinates a query region is held to (a pixel beyond any box).
constexpr double REGION_LOW = -2147483649.0;
constexpr double REGION_HIGH = 2147483648.0;

// Regions and boxes lie within a few pixels of the 32-bit range, so their
// cells need no bounds.
int64_t CellOf(int64_t pixel)
{
    return pixel >> GRID_CELL_SHIFT;
}

// Where the instance's box files it (a skeleton's box follows its pose, so
// such an instance is asked by every query).
GridFiling FilingOf(CInstance* instance)
{
    GridFiling filing;
    if (instance->skeleton != nullptr) {
        filing.state = GridFiling::WIDE;
        return filing;
    }
    GridRegion box = Region_OfInstance(instance);
    int64_t left = CellOf(box.left), right = CellOf(box.right);
    int64_t top = CellOf(box.top), bottom = CellOf(box.bottom);
    if ((right - left + 1) * (bottom - top + 1) > GRID_MAX_FILED_CELLS) {
        filing.state = GridFiling::WIDE;
        return filing;
    }
    filing.state = GridFiling::CELLS;
    filing.left = static_cast<int32_t>(box.left);
    filing.top = static_cast<int32_t>(box.top);
    filing.right = static_cast<int32_t>(box.right);
    filing.bottom = static_cast<int32_t>(box.bottom);
    filing.cellLeft = static_cast<int32_t>(left);
    filing.cellTop = static_cast<int32_t>(top);
    filing.cellRight = static_cast<int32_t>(right);
    filing.cellBottom = static_cast<int32_t>(bottom);
    return filing;
}

// The instance's box lies within the box it was filed with and covers the
// same cells: what FilingOf followed by the test of SameCells and WithinBox
// answers for an instance filed in cells, without making the filing.
bool StillFiled(CInstance* instance)
{
    if (instance->skeleton != nullptr)
        return false;
    GridRegion box = Region_OfInstance(instance);
    const GridFiling& filing = instance->filing;
    return filing.left <= box.left && box.right <= filing.right && filing.top <= box.top &&
           box.bottom <= filing.bottom && CellOf(box.left) == filing.cellLeft &&
           CellOf(box.right) == filing.cellRight && CellOf(box.top) == filing.cellTop &&
           CellOf(box.bottom) == filing.cellBottom;
}

bool SameCells(const GridFiling& a, const GridFiling& b)
{
    if (a.state != b.state)
        return false;
    return a.state != GridFiling::CELLS || (a.cellLeft == b.cellLeft && a.cellTop == b.cellTop &&
                                            a.cellRight == b.cellRight && a.cellBottom == b.cellBottom);
}

// The box `inner` was made with lies within the one `outer` was filed with.
bool WithinBox(const GridFiling& inner, const GridFiling& outer)
{
    return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
           inner.bottom <= outer.bottom;
}

// Files the instance with its box grown by GRID_FILING_SLACK, so that it
// can move that far within its cells before its entries change.
void Loosen(GridFiling* filing)
{
    auto grow = [](int32_t edge, int32_t by) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{edge} + by, INT32_MIN, INT32_MAX));
    };
    filing->left = grow(filing->left, -GRID_FILING_SLACK);
    filing->top = grow(filing->top, -GRID_FILING_SLACK);
    filing->right = grow(filing->right, GRID_FILING_SLACK);
    filing->bottom = grow(filing->bottom, GRID_FILING_SLACK);
}

// Calls `visit` for every grid that holds the instance.
template <typename Visit> void ForEachGrid(CInstance* instance, Visit visit)
{
    for (SLinkedNode* node = instance->listNodes; node != nullptr; node = node->nextOfInstance)
        if (node->list->grid != nullptr)
            visit(*node->list->grid);
    if (instance->chain != nullptr && instance->chain->grid != nullptr)
        visit(*instance->chain->grid);
    if (instance->inSolidGrid)
        visit(*instance->chain->solidGrid);
}

void Unstale(CInstance* instance)
{
    GridFiling& filing = instance->filing;
    if (!filing.stale)
        return;
    auto slot = static_cast<size_t>(filing.staleSlot);
    CInstance* moved = Broadphase.Stale.back();
    Broadphase.Stale[slot] = moved;
    moved->filing.staleSlot = filing.staleSlot;
    Broadphase.Stale.pop_back();
    filing.stale = false;
    filing.staleSlot = -1;
}

int64_t RegionPixel(double value)
{
    return static_cast<int64_t>(std::clamp(std::floor(value), REGION_LOW, REGION_HIGH));
}

} // namespace

GridRegion Region_OfPoint(float x, float y)
{
    if (std::isnan(x) || std::isnan(y))
        return Region_Everywhere();
    int64_t px = RegionPixel(x), py = RegionPixel(y);
    return {px - 1, py - 1, px + 1, py + 1, false};
}

// NOTE: the shape tests compare box edges with single-precision corners,
// where an edge is first rounded to single precision: far from the origin
// an edge some pixels beyond a corner compares as equal to it. The region
// reaches that far (a single-precision step of the corner, and a pixel).
GridRegion Region_OfSpan(float x1, float y1, float x2, float y2)
{
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2))
        return Region_Everywhere();
    auto reach = [](float value) {
        return static_cast<int64_t>(std::min(std::ceil(std::fabs(double{value}) * 0x1.0p-23), 4294967296.0)) + 1;
    };
    float left = std::min(x1, x2), top = std::min(y1, y2), right = std::max(x1, x2), bottom = std::max(y1, y2);
    return {RegionPixel(left) - reach(left), RegionPixel(top) - reach(top), RegionPixel(right) + reach(right),
            RegionPixel(bottom) + reach(bottom), false};
}

GridRegion Region_Everywhere()
{
    GridRegion region;
    region.everywhere = true;
    return region;
}

// ---------------------------------------------------------------------------
// CInstanceGrid
// ---------------------------------------------------------------------------

CInstanceGrid::CInstanceGrid(const SLinkedList* list, bool solids) : m_list(list), m_solids(solids) {}

CInstanceGrid::~CInstanceGrid() = default;

void CInstanceGrid::Join(CInstance* instance)
{
    m_count++;
    GridFiling& filing = instance->filing;
    filing.gridCount++;
    if (filing.state == GridFiling::UNFILED)
        Broadphase_MarkStale(instance);
    else
        Insert(instance, filing);
}

void CInstanceGrid::Leave(CInstance* instance)
{
    m_count--;
    GridFiling& filing = instance->filing;
    if (filing.state != GridFiling::UNFILED)
        Erase(instance, filing);
    if (--filing.gridCount == 0) {
        filing.state = GridFiling::UNFILED;
        Unstale(instance);
    }
}

int32_t* CInstanceGrid::SlotsOf(CInstance* instance) const
{
    if (m_list == nullptr)
        return m_solids ? instance->solidCellSlots : instance->chainCellSlots;
    for (SLinkedNode* node = instance->listNodes; node != nullptr; node = node->nextOfInstance)
        if (node->list == m_list)
            return node->cellSlots;
    return nullptr;
}

namespace {

// Which of an instance's remembered entry places belongs to the cell, or
// -1 (a wide range keeps no places).
int32_t PlaceIndex(const GridFiling& filing, int64_t cx, int64_t cy)
{
    int64_t width = int64_t{filing.cellRight} - filing.cellLeft + 1;
    int64_t index = (cy - filing.cellTop) * width + (cx - filing.cellLeft);
    return index < GRID_KEPT_PLACES ? static_cast<int32_t>(index) : -1;
}

} // namespace

CInstanceGrid::Entry* CInstanceGrid::EntryIn(Cell& cell, CInstance* instance, int32_t place)
{
    std::vector<Entry>& items = cell.items;
    // The remembered place is checked, so that a stale one only costs the
    // search.
    int32_t* slots = place >= 0 ? SlotsOf(instance) : nullptr;
    if (slots != nullptr && slots[place] >= 0 && static_cast<size_t>(slots[place]) < items.size() &&
        items[static_cast<size_t>(slots[place])].instance == instance)
        return &items[static_cast<size_t>(slots[place])];
    for (Entry& entry : items)
        if (entry.instance == instance) {
            if (slots != nullptr)
                slots[place] = static_cast<int32_t>(&entry - items.data());
            return &entry;
        }
    return nullptr;
}

void CInstanceGrid::Refile(CInstance* instance, const GridFiling& from, const GridFiling& to)
{
    if (from.state == GridFiling::CELLS && SameCells(from, to)) {
        // The same cells: only the boxes the entries carry change.
        for (int64_t cy = to.cellTop; cy <= to.cellBottom; cy++)
            for (int64_t cx = to.cellLeft; cx <= to.cellRight; cx++)
                if (Cell* cell = Find(CellKey(cx, cy)))
                    if (Entry* entry = EntryIn(*cell, instance, PlaceIndex(to, cx, cy)))
                        *entry = {to.left, to.top, to.right, to.bottom, instance, entry->order};
        return;
    }
    if (from.state != GridFiling::UNFILED)
        Erase(instance, from);
    Insert(instance, to);
}

void CInstanceGrid::Insert(CInstance* instance, const GridFiling& filing)
{
    if (filing.state == GridFiling::WIDE) {
        m_wide.push_back(instance);
        return;
    }
    uint64_t order = m_list != nullptr ? OrderOf(instance) : 0;
    int32_t* slots = SlotsOf(instance);
    for (int64_t cy = filing.cellTop; cy <= filing.cellBottom; cy++)
        for (int64_t cx = filing.cellLeft; cx <= filing.cellRight; cx++) {
            Cell& cell = FindOrAdd(CellKey(cx, cy));
            if (cell.items.empty())
                m_emptyCells--;
            cell.items.push_back({filing.left, filing.top, filing.right, filing.bottom, instance, order});
            int32_t place = PlaceIndex(filing, cx, cy);
            if (slots != nullptr && place >= 0)
                slots[place] = static_cast<int32_t>(cell.items.size() - 1);
        }
}

void CInstanceGrid::Erase(CInstance* instance, const GridFiling& filing)
{
    if (filing.state == GridFiling::WIDE) {
        auto found = std::find(m_wide.begin(), m_wide.end(), instance);
        if (found != m_wide.end()) {
            *found = m_wide.back();
            m_wide.pop_back();
        }
        return;
    }
    for (int64_t cy = filing.cellTop; cy <= filing.cellBottom; cy++)
        for (int64_t cx = filing.cellLeft; cx <= filing.cellRight; cx++) {
            Cell* cell = Find(CellKey(cx, cy));
            if (cell == nullptr)
                continue;
            std::vector<Entry>& items = cell->items;
            if (Entry* entry = EntryIn(*cell, instance, PlaceIndex(filing, cx, cy))) {
                *entry = items.back();
                items.pop_back();
                // The entry moved into the freed place learns where it is.
                if (entry != items.data() + items.size()) {
                    CInstance* moved = entry->instance;
                    int32_t place = PlaceIndex(moved->filing, cx, cy);
                    int32_t* slots = SlotsOf(moved);
                    if (slots != nullptr && place >= 0)
                        slots[place] = static_cast<int32_t>(entry - items.data());
                }
            }
            if (items.empty())
                m_emptyCells++;
        }
    // Cells left empty stay for instances that come back, until they
    // outnumber the cells in use.
    if (m_emptyCells > m_usedCells - m_emptyCells + 64)
        DropEmptyCells();
}

CInstanceGrid::Cell& CInstanceGrid::FindOrAdd(uint64_t key)
{
    if (Cell* cell = Find(key))
        return *cell;
    if (static_cast<size_t>(m_usedCells + 1) * 2 > m_slots.size())
        Rehash(std::max<size_t>(16, m_slots.size() * 2));
    int32_t index;
    if (!m_freeCells.empty()) {
        index = m_freeCells.back();
        m_freeCells.pop_back();
    } else {
        index = static_cast<int32_t>(m_cells.size());
        m_cells.emplace_back();
    }
    Cell& cell = m_cells[static_cast<size_t>(index)];
    cell.key = key;
    cell.items.clear();
    size_t mask = m_slots.size() - 1;
    size_t at = HashSlot(key, mask);
    while (m_slots[at] != 0)
        at = (at + 1) & mask;
    m_slots[at] = index + 1;
    m_usedCells++;
    m_emptyCells++;
    if (m_windowed) {
        auto column = static_cast<uint64_t>(CellX(key) - m_windowLeft);
        auto row = static_cast<uint64_t>(CellY(key) - m_windowTop);
        if (column < m_windowWidth && row < m_windowHeight)
            m_window[row * m_windowWidth + column] = index + 1;
        else
            BuildWindow();
    }
    return cell;
}

void CInstanceGrid::Rehash(size_t capacity)
{
    std::vector<int32_t> old;
    old.swap(m_slots);
    m_slots.assign(capacity, 0);
    size_t mask = capacity - 1;
    for (int32_t index : old) {
        if (index == 0)
            continue;
        size_t at = HashSlot(m_cells[static_cast<size_t>(index - 1)].key, mask);
        while (m_slots[at] != 0)
            at = (at + 1) & mask;
        m_slots[at] = index;
    }
    BuildWindow();
}

void CInstanceGrid::BuildWindow()
{
    // Up to this many places. The window reaches half its cells' span
    // beyond them on every side (when that fits), so that a grid whose
    // cells spread a step at a time is laid out again only now and then.
    constexpr uint64_t MAX_PLACES = 16384;
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    for (int32_t index : m_slots) {
        if (index == 0)
            continue;
        uint64_t key = m_cells[static_cast<size_t>(index - 1)].key;
        left = std::min(left, CellX(key));
        right = std::max(right, CellX(key));
        top = std::min(top, CellY(key));
        bottom = std::max(bottom, CellY(key));
    }
    m_windowed = true;
    m_windowWidth = m_windowHeight = 0;
    m_window.clear();
    if (left > right)
        return;
    int64_t spanX = right - left + 1, spanY = bottom - top + 1;
    for (bool roomy : {true, false}) {
        int64_t marginX = roomy ? spanX / 2 + 1 : 0, marginY = roomy ? spanY / 2 + 1 : 0;
        auto width = static_cast<uint64_t>(spanX + 2 * marginX);
        auto height = static_cast<uint64_t>(spanY + 2 * marginY);
        if (width > MAX_PLACES || height > MAX_PLACES || width * height > MAX_PLACES)
            continue;
        m_windowLeft = left - marginX;
        m_windowTop = top - marginY;
        m_windowWidth = width;
        m_windowHeight = height;
        m_window.assign(width * height, 0);
        for (int32_t index : m_slots) {
            if (index == 0)
                continue;
            uint64_t key = m_cells[static_cast<size_t>(index - 1)].key;
            auto column = static_cast<uint64_t>(CellX(key) - m_windowLeft);
            auto row = static_cast<uint64_t>(CellY(key) - m_windowTop);
            m_window[row * m_windowWidth + column] = index;
        }
        return;
    }
    m_windowed = false;
}

void CInstanceGrid::DropEmptyCells()
{
    for (int32_t& slot : m_slots) {
        if (slot == 0)
            continue;
        Cell& cell = m_cells[static_cast<size_t>(slot - 1)];
        if (cell.items.empty()) {
            std::vector<Entry>().swap(cell.items);
            m_freeCells.push_back(slot - 1);
            slot = 0;
            m_usedCells--;
        }
    }
    m_emptyCells = 0;
    size_t capacity = 16;
    while (static_cast<size_t>(m_usedCells) * 2 > capacity)
        capacity *= 2;
    Rehash(capacity);
}

bool CInstanceGrid::Holds(CInstance* instance)
{
    const GridFiling& filing = instance->filing;
    if (filing.state == GridFiling::UNFILED)
        return filing.stale;
    if (filing.state == GridFiling::WIDE)
        return std::count(m_wide.begin(), m_wide.end(), instance) == 1;
    int32_t* slots = SlotsOf(instance);
    for (int64_t cy = filing.cellTop; cy <= filing.cellBottom; cy++)
        for (int64_t cx = filing.cellLeft; cx <= filing.cellRight; cx++) {
            Cell* cell = Find(CellKey(cx, cy));
            if (cell == nullptr || FindAt(cx, cy) != cell)
                return false;
            int32_t found = 0;
            for (size_t i = 0; i < cell->items.size(); i++) {
                const Entry& entry = cell->items[i];
                if (entry.instance != instance)
                    continue;
                found++;
                if (entry.left != filing.left || entry.top != filing.top || entry.right != filing.right ||
                    entry.bottom != filing.bottom)
                    return false;
                int32_t place = PlaceIndex(filing, cx, cy);
                if (slots != nullptr && place >= 0 && slots[place] != static_cast<int32_t>(i))
                    return false;
            }
            if (found != 1)
                return false;
        }
    return true;
}

uint64_t CInstanceGrid::OrderOf(const CInstance* instance) const
{
    if (m_list == nullptr)
        return instance->chainOrder;
    // Its first place in the list, as a walk meets it.
    uint64_t order = UINT64_MAX;
    for (const SLinkedNode* node = instance->listNodes; node != nullptr; node = node->nextOfInstance)
        if (node->list == m_list && node->order < order)
            order = node->order;
    return order == UINT64_MAX ? 0 : order;
}

bool CInstanceGrid::Candidates(const GridRegion& region, uint64_t minimumOrder, std::vector<GridCandidate>* out)
{
    int64_t left, top, right, bottom;
    if (!CellRange(region, &left, &top, &right, &bottom))
        return false;
    if (m_count == 0)
        return true;

    size_t start = out->size();
    if (m_usedCells > m_emptyCells)
        for (int64_t cy = top; cy <= bottom; cy++)
            for (int64_t cx = left; cx <= right; cx++) {
                const Cell* cell = FindAt(cx, cy);
                if (cell == nullptr)
                    continue;
                for (const Entry& entry : cell->items) {
                    if (entry.left > region.right || region.left > entry.right || entry.top > region.bottom ||
                        region.top > entry.bottom)
                        continue;
                    uint64_t order = m_list != nullptr ? entry.order : entry.instance->chainOrder;
                    if (order >= minimumOrder)
                        out->push_back({order, entry.instance});
                }
            }
    for (CInstance* instance : m_wide) {
        uint64_t order = OrderOf(instance);
        if (order >= minimumOrder)
            out->push_back({order, instance});
    }

    // In order; an instance met in several cells is kept once.
    if (out->size() - start < 2)
        return true;
    auto first = out->begin() + static_cast<std::ptrdiff_t>(start);
    auto byOrder = [](const GridCandidate& a, const GridCandidate& b) { return a.order < b.order; };
    if (out->end() - first <= 16) {
        for (auto at = first; at != out->end(); ++at)
            for (auto back = at; back != first && byOrder(*back, *(back - 1)); --back)
                std::iter_swap(back, back - 1);
    } else {
        std::sort(first, out->end(), byOrder);
    }
    out->erase(std::unique(first, out->end(),
                           [](const GridCandidate& a, const GridCandidate& b) { return a.instance == b.instance; }),
               out->end());
    return true;
}

// ---------------------------------------------------------------------------
// The stale list
// ---------------------------------------------------------------------------

void Broadphase_MarkStale(CInstance* instance)
{
    GridFiling& filing = instance->filing;
    if (filing.stale || filing.gridCount == 0)
        return;
    filing.stale = true;
    filing.staleSlot = static_cast<int32_t>(Broadphase.Stale.size());
    Broadphase.Stale.push_back(instance);
}

void Broadphase_RefileStale(CInstance* keep)
{
    for (CInstance* instance : Broadphase.Stale) {
        if (instance == keep)
            continue;
        GridFiling& filing = instance->filing;
        filing.stale = false;
        filing.staleSlot = -1;
        if (filing.state == GridFiling::CELLS && StillFiled(instance))
            continue;
        GridFiling to = FilingOf(instance);
        if (SameCells(filing, to) && (to.state != GridFiling::CELLS || WithinBox(to, filing)))
            continue;
        // An instance is first filed with its own box: one that never
        // moves is met only there.
        if (to.state == GridFiling::CELLS && filing.state != GridFiling::UNFILED)
            Loosen(&to);
        ForEachGrid(instance, [&](CInstanceGrid& grid) { grid.Refile(instance, filing, to); });
        filing.state = to.state;
        filing.left = to.left;
        filing.top = to.top;
        filing.right = to.right;
        filing.bottom = to.bottom;
        filing.cellLeft = to.cellLeft;
        filing.cellTop = to.cellTop;
        filing.cellRight = to.cellRight;
        filing.cellBottom = to.cellBottom;
    }
    Broadphase.Stale.clear();
    if (keep != nullptr && keep->filing.stale) {
        keep->filing.staleSlot = 0;
        Broadphase.Stale.push_back(keep);
    }
}

void Broadphase_Reset()
{
    Broadphase_RefileStale(nullptr);
    Broadphase.Enabled = true;
}

size_t Broadphase_StaleCount()
{
    return Broadphase.Stale.size();
}

std::vector<GridCandidate>& GridScratch::Grow()
{
    s_pool.push_back(std::make_unique<std::vector<GridCandidate>>());
    return *s_pool[s_depth++];
}
