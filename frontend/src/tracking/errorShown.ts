/** How long the tracking panel's error box stays up; its bar empties over this time. */
export const ERROR_SHOWN_MS = 5000;
