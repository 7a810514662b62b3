// Identifiers shared by the resource script and the program.
#ifndef QUILLET_RESOURCE_H
#define QUILLET_RESOURCE_H

#define IDD_MAIN 101
#define IDI_MAIN 102
#define IDD_ABOUT 103

#define IDC_INPUT_TEXT 1001
#define IDC_OUTPUT_TEXT 1002
#define IDC_BASE64_ENCODE 1003
#define IDC_BASE64_DECODE 1004
#define IDC_QP_ENCODE 1005
#define IDC_QP_DECODE 1006
#define IDC_INPUT_FROM_FILE 1007
#define IDC_INPUT_FILE 1008
#define IDC_MD5 1009
#define IDC_INPUT_BROWSE 1010
#define IDC_EXIT 1011
#define IDC_OUTPUT_TO_FILE 1012
#define IDC_OUTPUT_FILE 1013
#define IDC_OUTPUT_BROWSE 1014
#define IDC_ABOUT 1015

#ifndef IDC_STATIC
#define IDC_STATIC -1
#endif

#endif
