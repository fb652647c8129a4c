/*
 * Reduces a requested set of mouse modes to the ones allowed together, and steps the zoom
 * percentage along a fixed ladder, all without state of its own.
 */
#include "imaging/view_interaction.h"

#include <array>

TPVMouseInteract ApplyMouseInteractRules(TPVMouseInteract old, TPVMouseInteract value)
{
    struct Rule {
        TPVMouseInteract Item;
        bool Added;  ///< The item must be new; otherwise present is enough.
        TPVMouseInteract Kept;
    };
    static constexpr std::array<Rule, 11> kRules = {{
        {miScroll, true, miZoom | miScroll},
        {miSelect, true, miZoom | miSelect},
        {miSelectPolygon, true, miSelectPolygon},
        {miSelectCircle, true, miZoom | miSelectCircle},
        {miSelectLasso, true, miZoom | miSelectLasso},
        {miSelectZoom, true, miZoom | miSelectZoom},
        {miZoom, true, miZoom | miScroll | miSelect | miSelectCircle | miSelectZoom | miSelectLasso},
        {miSelectMagicWand, true, miSelectMagicWand},
        {miRotateLayers, false, miMoveLayers | miRotateLayers},
        {miMoveLayers, false, miMoveLayers | miResizeLayers},
        {miResizeLayers, false, miMoveLayers | miResizeLayers},
    }};
    const TPVMouseInteract added = value & ~old;
    for (const Rule& rule : kRules) {
        // From miZoom to miZoom | miSelect, only miSelect is added, so the second rule answers and
        // both stay; asking for miSelect | miMoveLayers while miSelect is set leaves miMoveLayers
        // alone.
        if ((rule.Added ? added : value) & rule.Item)
            return value & (rule.Kept | miMovingScroll);
    }
    return value;
}

double ZoomInStep(double zoom)
{
    if (zoom >= 100)
        return zoom + 100;
    // Ascending order makes the first larger step the nearest: 30 gives 33.
    for (double step : {2, 5, 10, 25, 33, 50, 75, 100})
        if (step > zoom)
            return step;
    return 100;
}

double ZoomOutStep(double zoom)
{
    if (zoom >= 200)
        return zoom - 100;
    // Descending for the same reason: 150 falls to 100, and 1 finds no step.
    for (double step : {100, 75, 50, 33, 25, 10, 5, 2})
        if (step < zoom)
            return step;
    return 2;
}
