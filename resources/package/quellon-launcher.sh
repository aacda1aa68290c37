#!/bin/sh
# The program lives with its help files in /opt/quellon; this puts it on the
# PATH without moving it away from them.
exec /opt/quellon/quellon "$@"
