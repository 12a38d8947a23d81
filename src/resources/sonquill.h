// Command, control and resource ids shared by the code and the resource tables.
#pragma once

// File menu
#define IDM_NEW 100
#define IDM_OPEN 101
#define IDM_SAVE 102
#define IDM_SAVEAS 103
#define IDM_EXIT 105
// Numbered with the File commands, though its item stands in the Help menu.
#define IDM_ABOUT 106
#define IDM_DEVICES 110
#define IDM_PLAYBACK 111
// Preferences
#define IDM_SCALE 250
#define IDM_SECONDS 251
#define IDM_SAMPLES 252
// Edit menu
#define IDM_UNDO 200
#define IDM_CUT 201
#define IDM_COPY 202
#define IDM_PASTE 203
#define IDM_DELETE 204
// Echo, like IDM_VOLUME and IDM_APPROXIMATE below, has an Edit number but appears under
// Transforms.
#define IDM_ECHO 205
#define IDM_DUPLICATE 206
#define IDM_ERASE 207
#define IDM_INSERTSILENCE 208
#define IDM_VOLUME 209
#define IDM_APPROXIMATE 210
// Transport buttons and their keys
#define IDM_REWIND 410
// The accelerator table sends the transport ids for Ctrl with R, P, F, S, E and L; no menu item
// carries them.
#define IDM_PLAY 411
#define IDM_TOEND 412
#define IDM_STOP 413
#define IDM_RECORD 414
#define IDM_LOOPPLAY 415
// Transforms
#define IDM_POLARFFT 601
#define IDM_RECTFFT 602
#define IDM_POLARIFT 603
#define IDM_RECTIFT 604
#define IDM_LOWPASS 605
#define IDM_BANDPASS 606
#define IDM_HIGHPASS 607
#define IDM_BANDREJECT 608
#define IDM_REVERSE 609
#define IDM_AUTOSPECTRUM 620
// Waves and view
#define IDM_ZOOM 700
#define IDM_COSINE 701
#define IDM_SQUARE 702
#define IDM_TRIANGLE 703
#define IDM_SAWTOOTH 704
#define IDM_NOISE 706
// Help
#define IDM_HELPINDEX 801
#define IDM_HELPCONTROLS 802
#define IDM_HELPONHELP 803
// Navigation keys
#define IDM_ZOOMOUT 1000
// The ids from 1000 to 1023 have no menu item and come from the accelerator table, where several
// keys may share one: Up with any mix of Shift and Ctrl gives IDM_ZOOMOUT.
#define IDM_ZOOMIN 1001
#define IDM_LEFT 1002
#define IDM_RIGHT 1003
#define IDM_PAGEUP 1004
#define IDM_PAGEDOWN 1005
#define IDM_HOME 1006
#define IDM_END 1007
#define IDM_CTRLHOME 1008
#define IDM_CTRLEND 1009
#define IDM_SHIFTLEFT 1012
#define IDM_SHIFTRIGHT 1013
#define IDM_SHIFTPAGEUP 1014
#define IDM_SHIFTPAGEDOWN 1015
#define IDM_SHIFTHOME 1016
#define IDM_SHIFTEND 1017
#define IDM_CTRLSHIFTHOME 1018
#define IDM_CTRLSHIFTEND 1019
#define IDM_CTRLLEFT 1020
#define IDM_CTRLRIGHT 1021
#define IDM_CTRLSHIFTLEFT 1022
#define IDM_CTRLSHIFTRIGHT 1023

// Icons
#define IDI_SONQUILL 500
// The top marker is the triangle pointing down, the bottom one the triangle pointing up.
#define IDI_MARKERTOP 501
#define IDI_MARKERBOTTOM 502
