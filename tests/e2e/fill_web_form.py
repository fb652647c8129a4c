#!/usr/bin/env python3
"""Fills in a web form in a headless browser and submits it, as a visitor would.

    fill_web_form.py URL NAME=VALUE...

Types each value into the input of that name, presses the form's Submit button and waits for the page that the
form-mail script answers with. Exits 0 once that page shows its thanks.
"""

import os
import sys

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions
from selenium.webdriver.support.ui import WebDriverWait


def main():
    url, pairs = sys.argv[1], [argument.split("=", 1) for argument in sys.argv[2:]]
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
                     "--disable-extensions", "--disable-background-networking"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        browser.set_page_load_timeout(60)
        browser.get(url)
        for name, value in pairs:
            browser.find_element(By.NAME, name).send_keys(value)
        browser.find_element(By.CSS_SELECTOR, "input[type='submit']").click()
        WebDriverWait(browser, 60).until(expected_conditions.presence_of_element_located((By.ID, "thanks")))
    finally:
        browser.quit()


if __name__ == "__main__":
    main()
