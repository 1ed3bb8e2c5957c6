import { describe, expect, it } from "vitest";
import { classifyLoginError } from "./classifyLoginError";

const WRAP = "Unable to login. Please check your internet connection and try again. Error: ";

// Failure texts exactly as the program sends them.
const CASES: [string, string, string][] = [
  ['Login failed (401 Unauthorized): {"message":"Invalid credentials"}', "auth", "Incorrect email or password. Please try again."],
  [WRAP + "Incorrect password.", "auth", "Incorrect email or password. Please try again."],
  ['Login failed (401 Unauthorized): {"message":"User not found"}', "auth", "No account found with that email. Please check your email or contact your administrator."],
  ['Login failed (404 Not Found): {"message":"User not found"}', "auth", "No account found with that email. Please check your email or contact your administrator."],
  ['Login failed (401 Unauthorized): {"message":"Account deactivated"}', "account", "Your account has been deactivated. Please contact your administrator to regain access."],
  ['Login failed (403 Forbidden): {"code":"ACCOUNT_ARCHIVED"}', "account", "Your account has been deactivated. Please contact your administrator to regain access."],
  ['Login failed (403 Forbidden): {"code":"DESKTOP_ACCESS_RESTRICTED"}', "auth", "Desktop access is restricted for your account. Please use the web application instead."],
  ['Login failed (403 Forbidden): {"code":"WEB_ACCESS_RESTRICTED"}', "auth", "There may be a configuration issue with your desktop access. Please contact your administrator."],
  ["Login failed (403 Forbidden): Unknown error", "auth", "Access denied. You don't have permission to use this application."],
  ["Login failed (429 Too Many Requests): Unknown error", "auth", "Too many login attempts. Please wait a few minutes before trying again."],
  ['Login failed (400 Bad Request): {"message":"email must be an email"}', "validation", "Please check your email and password and try again."],
  ["Login failed (503 Service Unavailable): Unknown error", "server", "The server is experiencing issues. Please try again in a few moments."],
  [WRAP + "No cached session found. Please connect to internet to login.", "network", "You're offline and have no saved session. Please connect to the internet to log in."],
  [WRAP + "Your offline session needs to be refreshed. Please connect to the internet and log in once to continue.", "network", "Your offline session needs to be refreshed. Please connect to the internet and log in once to continue."],
  [WRAP + "Session expired. Please connect to internet to refresh your session.", "auth", "Your session has expired. Please connect to the internet and sign in again."],
  [WRAP + "No cached profile found for dana@example.com. Please connect to internet to login.", "network", "You're offline and this account has never been used on this device. Please connect to the internet to log in."],
  ["API request failed: error sending request", "network", "Unable to reach the server. Please check your internet connection and try again."],
  ["Failed to save tokens: Couldn't access platform secure storage: locked", "server", "Failed to save your session securely. Please try signing in again."],
  ["Command login_desktop_offline not allowed by ACL", "server", "Something went wrong. Please try again or contact support if the issue persists."],
  ["Invalid sign-in reply: user.userId is \"abc\", not a positive integer", "server", "The server's sign-in reply was incomplete or invalid, so you were not signed in. Please contact support."],
  ["Invalid refreshToken expiry in sign-in reply: 10000000000000000000 is out of range (Unix seconds from 946684800 to 253402300799)", "server", "The server's sign-in reply was incomplete or invalid, so you were not signed in. Please contact support."],
  ["Invalid sign-in reply: accessToken is empty", "server", "The server's sign-in reply was incomplete or invalid, so you were not signed in. Please contact support."],
  ["Missing accessToken expiry", "server", "The server's sign-in reply was incomplete or invalid, so you were not signed in. Please contact support."],
  ...[
    "parse error at line 1, column 149: syntax error while parsing value - invalid string: missing closing quote; last read: '\"eyJhbGci'",
    "trailing characters at line 1, column 298",
    "NUL byte at offset 20",
    "parse error at line 1, column 1: syntax error while parsing value - invalid literal; last read: '<'",
    "recursion limit exceeded",
    // A reply past the size bound arrived but was not read.
    "reply body larger than 4194304 bytes",
    // The quoted reply may hold words of other faults.
    "parse error at line 1, column 1: syntax error while parsing value - invalid literal; last read: '<p>Incorrect password, no internet connection'",
  ].map((fault): [string, string, string] => [
    `Failed to parse response: ${fault}`,
    "server",
    "The service's reply could not be read, so you were not signed in. Please try again later or contact support.",
  ]),
  [
    "The local store could not be opened, so nothing could be recorded: SQLite error: /home/a/.local/share/Velkorin/velkorin.db: Permission denied",
    "server",
    "The local store could not be opened, so nothing could be recorded: SQLite error: /home/a/.local/share/Velkorin/velkorin.db: Permission denied",
  ],
];

describe("classifyLoginError", () => {
  it.each(CASES)("%s", (text, category, message) => {
    expect(classifyLoginError(new Error(text))).toEqual({ category, message });
    expect(classifyLoginError(text)).toEqual({ category, message });
  });
});
