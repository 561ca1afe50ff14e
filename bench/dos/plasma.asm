; SPDX-License-Identifier: GPL-2.0-or-later
; A plasma at the VGA's 70 Hz for the cost comparison: mode 13h, a picture of summed sine waves
; drawn once, its 256 colours turned every vertical retrace so that the whole screen changes each
; frame, and a band of 16 lines across the middle drawn anew each frame, moving; any key ends
; it. The frame's work stays within what DOSBox's default 3000 cycles a millisecond run in a
; 70 Hz frame. Assembled by NASM into a DOS .COM program.
        org 100h

%assign i 0
%macro sine_entry 0                     ; a parabola per half wave: a sine to within 6 %
  %if i < 128
    %assign v 64 + (i * (128 - i)) / 128
  %else
    %assign v 64 - ((i - 128) * (256 - i)) / 128
  %endif
        db v
  %assign i i + 1
%endmacro

start:  mov ax, 0013h
        int 10h
        mov ax, 0A000h
        mov es, ax
        xor di, di
        xor dx, dx                      ; dx = y
.row:   mov bl, dl
        shl bl, 1
        xor bh, bh
        mov ah, [sine + bx]             ; ah: this row's share
        mov bl, dl
        add bl, 40
        add ah, [sine + bx]
        xor cx, cx                      ; cx = x
.dot:   mov bl, cl
        mov al, [sine + bx]
        mov bl, cl
        add bl, dl
        shr bl, 1
        add al, [sine + bx]
        add al, ah
        stosb
        inc cx
        cmp cx, 320
        jb .dot
        inc dx
        cmp dx, 200
        jb .row

.frame: mov dx, 03DAh                   ; to the start of the next vertical retrace
.out:   in al, dx
        test al, 8
        jnz .out
.in:    in al, dx
        test al, 8
        jz .in
        mov dx, 03C8h
        xor al, al
        out dx, al
        inc dx
        mov bl, [phase]
        xor cx, cx
.colour: mov al, cl                     ; red and blue waves, green their sum, turned by phase
        add al, bl
        mov si, ax
        and si, 0FFh
        mov al, [sine + si]
        shr al, 1
        out dx, al
        mov ah, al
        mov al, cl
        sub al, bl
        sub al, bl
        mov si, ax
        and si, 0FFh
        mov al, [sine + si]
        shr al, 1
        add al, ah
        shr al, 1
        out dx, al
        mov al, cl
        add al, 64
        sub al, bl
        mov si, ax
        and si, 0FFh
        mov al, [sine + si]
        shr al, 1
        out dx, al
        inc cx
        cmp cx, 256
        jb .colour
        mov di, 92 * 320                ; the band, each line a wave shifted by the phase
        xor dx, dx
.band:  mov bl, dl
        shl bl, 3
        sub bl, [phase]
        xor bh, bh
        mov ah, [sine + bx]
        mov bl, [phase]
        add bl, dl
        mov cx, 320
.bdot:  mov al, [sine + bx]
        add al, ah
        stosb
        inc bl
        loop .bdot
        inc dx
        cmp dx, 16
        jb .band
        inc byte [phase]
        mov ah, 01h                     ; a key waiting ends it
        int 16h
        jz .frame
        xor ah, ah
        int 16h
        mov ax, 0003h
        int 10h
        ret

phase:  db 0
sine:
%rep 256
        sine_entry
%endrep
