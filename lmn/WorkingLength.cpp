/*
 * Hands the length to the host's unit conversion and returns its string unaltered, so rounding and
 * number format stay the host's.
 */
#include "lmn/WorkingLength.h"

#include "api/ACAPinc.h"

namespace Lmn {

GS::UniString WorkingLengthText(double metres, bool withUnit)
{
    API_UnitConversionData conversion;
    conversion.value = metres;
    conversion.unitType = API_LengthUnit;
    if (ACAPI_Conversion_GetConvertedUnitValue(&conversion) != NoError)
        return GS::UniString();
    GS::UniString text = conversion.stringValue;
    // Without a unit text no blank is left dangling.
    if (withUnit && !conversion.unitString.IsEmpty())
        text += GS::UniString(" ") + conversion.unitString;
    return text;
}

}  // namespace Lmn
