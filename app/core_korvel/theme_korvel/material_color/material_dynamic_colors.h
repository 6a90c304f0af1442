/*
 * Declares one accessor per colour role, 49 in all, each returning a const reference to a
 * DynamicColor rather than a finished colour. Nothing here picks a seed or a brightness:
 * scheme.cpp takes each accessor by address into its role table and resolves it with argbIn under
 * a SchemeContext built from the seed.
 */
#pragma once
// The colour roles of a Material 3 scheme: which palette each takes, at which tone
// in light and dark, and which roles it must contrast with.

#include "app/core_korvel/theme_korvel/material_color/dynamic_color.h"

namespace tovra::material::detail::roles {

// Every accessor must keep this exact signature, taking nothing and returning const DynamicColor&,
// because RoleEntry in scheme.cpp stores them as that function-pointer type. A role added here
// reaches a Scheme only once scheme.cpp lists it too.
const DynamicColor& background();
const DynamicColor& onBackground();
const DynamicColor& surface();
const DynamicColor& surfaceDim();
const DynamicColor& surfaceBright();
const DynamicColor& surfaceContainerLowest();
const DynamicColor& surfaceContainerLow();
const DynamicColor& surfaceContainer();
const DynamicColor& surfaceContainerHigh();
const DynamicColor& surfaceContainerHighest();
const DynamicColor& onSurface();
const DynamicColor& surfaceVariant();
const DynamicColor& onSurfaceVariant();
const DynamicColor& inverseSurface();
const DynamicColor& inverseOnSurface();
const DynamicColor& outline();
const DynamicColor& outlineVariant();
const DynamicColor& shadow();
const DynamicColor& scrim();
const DynamicColor& surfaceTint();

const DynamicColor& primary();
const DynamicColor& onPrimary();
const DynamicColor& primaryContainer();
const DynamicColor& onPrimaryContainer();
const DynamicColor& inversePrimary();

const DynamicColor& secondary();
const DynamicColor& onSecondary();
const DynamicColor& secondaryContainer();
const DynamicColor& onSecondaryContainer();

const DynamicColor& tertiary();
const DynamicColor& onTertiary();
const DynamicColor& tertiaryContainer();
const DynamicColor& onTertiaryContainer();

const DynamicColor& error();
const DynamicColor& onError();
const DynamicColor& errorContainer();
const DynamicColor& onErrorContainer();

const DynamicColor& primaryFixed();
const DynamicColor& primaryFixedDim();
const DynamicColor& onPrimaryFixed();
const DynamicColor& onPrimaryFixedVariant();

const DynamicColor& secondaryFixed();
const DynamicColor& secondaryFixedDim();
const DynamicColor& onSecondaryFixed();
const DynamicColor& onSecondaryFixedVariant();

const DynamicColor& tertiaryFixed();
const DynamicColor& tertiaryFixedDim();
const DynamicColor& onTertiaryFixed();
const DynamicColor& onTertiaryFixedVariant();

}  // namespace tovra::material::detail::roles
