// vlMaskEditPublished.h - the settings every masked editor publishes (the
// text editor's and the mask's), written once for the property tables of
// the mask editor and the editors built on it.
#pragma once
#include "ui/editors/vlMaskEdit.h"
#include "ui/editors/vlTextEditPublished.h"

namespace vlMaskEditPublished {

inline const char* const maskKindNames[] = {"emkStandard", "emkRegExpr", "emkRegExprEx"};
inline const TEnumInfo maskKindInfo{"TvlEditMaskKind", maskKindNames};

}  // namespace vlMaskEditPublished

// Adds the text editor's and the mask's published settings to the table of
// P, a class of mask editor settings; AValidateOnEnter is the class's default.
template <class P>
TClassInfoBuilder<P>& PublishMaskEditProperties(TClassInfoBuilder<P>& B, bool AValidateOnEnter = true)
{
    using namespace vlMaskEditPublished;
    return PublishTextEditProperties(B, AValidateOnEnter)
        .Bool("AlwaysShowBlanksAndLiterals", &P::AlwaysShowBlanksAndLiterals, &P::SetAlwaysShowBlanksAndLiterals,
              false)
        .Bool("CaseInsensitive", &P::CaseInsensitive, &P::SetCaseInsensitive, true)
        .Bool("IgnoreMaskBlank", &P::IgnoreMaskBlank, &P::SetIgnoreMaskBlank, false)
        .Enum("MaskKind", maskKindInfo, &P::MaskKind, &P::SetMaskKind, emkStandard)
        .Str("EditMask", &P::StoredEditMask, &P::SetEditMask);
}
