/* Double-precision square root, sine and cosine, computed by the 387. */
#ifndef PLATFORM_DOS_MATH_H
#define PLATFORM_DOS_MATH_H

#ifdef __cplusplus
extern "C" {
#endif

double sqrt(double X);
double sin(double X);
double cos(double X);

#ifdef __cplusplus
}
#endif

#endif
